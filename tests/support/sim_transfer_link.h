// A started simulator with a transfer's sender, frame source and listener on
// its port: the rig of every transfer test that runs against it.
#pragma once

#include "sim_client.h"
#include "transfer/frame_sender.h"
#include "transfer_fakes.h"

#include <vector>

namespace varnel::test {

// `Source` is SerialFrameSource for wall-clock time or VirtualTimeSource for
// runs whose time-outs would take too long for real.
template <class Source> struct SimTransferLink {
    explicit SimTransferLink(SimulatorOptions o = SimClient::QuietOptions()) : client(o) {}
    Started client;
    SerialPortSender sender{client.Port()};
    Source source{client.Port()};
    RecordingListener listener;

    std::vector<Frame> Received() { return client.Sim().ReceivedFrames(); }
};

} // namespace varnel::test
