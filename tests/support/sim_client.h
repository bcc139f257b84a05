// An in-process simulated amplifier with the program's own serial port
// connected to it: what most simulator tests start from.
#pragma once

#include "link/frame_codec.h"
#include "link/serial_port.h"
#include "varnel_simulator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnel::test {

using Frame = std::vector<uint8_t>;

class SimClient {
public:
    // Meter frames are off unless the options ask for them, so replies are
    // easy to pick out.
    static SimulatorOptions QuietOptions();

    explicit SimClient(SimulatorOptions options = QuietOptions());
    ~SimClient();

    // Starts the simulator and opens the port on its device end.
    Result Start();
    VarnelSimulator& Sim() { return *sim; }
    SerialPort& Port() { return port; }
    bool Open();

    bool Send(const Frame& frame);
    // The next frame within `timeoutMs`; empty on time-out.
    Frame Next(int timeoutMs = 1000);
    // The next frame with command byte `command`, skipping others (meter
    // frames, answers to earlier requests); empty on time-out.
    Frame NextWith(uint8_t command, int timeoutMs = 1000);
    // Sends and waits for the answer with command byte `answer`.
    Frame Ask(const Frame& frame, uint8_t answer, int timeoutMs = 1000);
    // Collects every frame arriving within `ms`.
    std::vector<Frame> Collect(int ms);

private:
    std::unique_ptr<VarnelSimulator> sim;
    SerialPort port;
};

// A client started in its constructor; a failed start fails the test.
struct Started : SimClient {
    explicit Started(SimulatorOptions o = QuietOptions());
    bool started = false;
};

// Frame builders returning vectors, for tables of requests.
Frame StatusRequest(uint8_t argument = 1);
Frame VolumeFrame(int32_t mdb);
Frame ShortFrame(uint8_t command, uint8_t argument);
Frame WriteBlock(uint32_t address, const std::vector<uint8_t>& block);
Frame ReadBlock(uint32_t address);
Frame EraseFrame(uint8_t sectors, bool eraseOnly = true, uint32_t imageSize = 0);
Frame FirmwareBlock(uint32_t offset, const std::vector<uint8_t>& block);
// 128 bytes, byte i = seed + i * step (mod 256).
std::vector<uint8_t> Pattern(uint8_t seed, uint8_t step = 1);

} // namespace varnel::test
