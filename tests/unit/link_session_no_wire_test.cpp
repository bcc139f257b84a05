// The link session's own rules where the wire is not the point: who may open
// and close the port, what the user's open and close set, and who is told of a
// change. The port is a stand-in with no wire (FakeLinkPort).
#include "fake_link_port.h"
#include "link/link_session.h"
#include "link_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace varnel;
using varnel::test::FakeLinkPort;
using varnel::test::LinkRecorder;
using varnel::test::StatusFrame;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr const char* kAmp = "/dev/ttyAMP0";

class LinkSessionNoWire : public ::testing::Test {
protected:
    void SetUp() override {
        wire.present = {kAmp};
        ASSERT_TRUE(link.OpenPort(kAmp, 115200));
    }

    PortManager ports;
    LinkRecorder rec;
    std::unique_ptr<FakeLinkPort> made = std::make_unique<FakeLinkPort>();
    FakeLinkPort& wire = *made;
    LinkSession link{ports, rec, std::move(made)};
};

} // namespace

// While a transfer holds the port, the user's close and reopen are refused
// with its name and the port stays as it was; once it lets go, both are free.
// The program's own open and close ask the same.
TEST_F(LinkSessionNoWire, APortHeldByATransferIsNeitherClosedNorReopenedByTheUser) {
    FrameSender& line = link.TransferLine();
    line.Hold("FPGA Update", true);
    EXPECT_TRUE(link.LentToFirmware()) << "a hold of the whole link lends it";
    const std::string port = link.PortName();

    const struct {
        const char* what;
        std::function<Result()> act;
    } refused[] = {
        {"the user's close", [&] { return link.CloseByUser(); }},
        {"the user's open", [&] { return link.OpenByUser(kAmp, 9600); }},
        {"close", [&] { return link.ClosePort(); }},
        {"reopen", [&] { return link.OpenPort(kAmp, 9600); }},
    };
    link.SetAutoRecovery(true);
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        const Result result = r.act();
        EXPECT_FALSE(result);
        EXPECT_NE(result.Message().find("FPGA Update is using the port " + port), std::string::npos)
            << result.Message();
        EXPECT_TRUE(link.IsPortOpen());
        EXPECT_EQ(link.PortSpeed(), 115200);
        EXPECT_TRUE(link.AutoRecovery()) << "a refused close leaves recovery as it was";
    }
    const uint8_t block[] = {3, 'N', 0};
    EXPECT_TRUE(line.SendFrame(block, sizeof block)) << "the holder's frames go out";
    EXPECT_EQ(wire.written.back(), (Bytes{3, 'N', 0}));

    line.Release();
    EXPECT_FALSE(link.LentToFirmware());
    EXPECT_TRUE(link.MayChangePort());
    EXPECT_TRUE(link.CloseByUser());
    EXPECT_FALSE(link.IsPortOpen());
}

// The user's OPEN and CLOSE carry one rule for every window: OPEN turns
// recovery on, whatever the outcome, and starts the PC's volume at -130 dB;
// CLOSE turns recovery off, so the port stays closed.
TEST_F(LinkSessionNoWire, TheUsersOpenAndCloseSetRecoveryAndTheStartVolume) {
    link.Volume().StartVolume(-2000);
    link.SetAutoRecovery(false);
    EXPECT_FALSE(link.OpenByUser("/dev/ttyNoSuchPort42", 115200));
    EXPECT_TRUE(link.AutoRecovery()) << "a port not there yet is retried";
    EXPECT_EQ(link.CurrentVolume(), PcVolume::kStartVolume);

    ASSERT_TRUE(link.OpenByUser(kAmp, 115200));
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_TRUE(link.AutoRecovery());

    EXPECT_TRUE(link.CloseByUser());
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_FALSE(link.AutoRecovery());
    for (int i = 0; i < LinkSession::kReopenTicks + 2; ++i)
        link.Tick();
    EXPECT_FALSE(link.IsPortOpen()) << "a port the user closed is not reopened";
}

// Windows follow the port through a watch instead of asking it: each open,
// close and link is told once, and a watch that has ended hears nothing.
TEST_F(LinkSessionNoWire, AWatchIsToldOfEveryChangeWhileItLives) {
    int told = 0;
    auto watch = std::make_unique<LinkSession::LinkWatch>(link, [&] { ++told; });
    link.Tick();
    EXPECT_EQ(link.State(), LinkState::AwaitingStatus);
    EXPECT_EQ(told, 1) << "the request went out";
    link.Tick();
    EXPECT_EQ(told, 1) << "a tick that changes nothing tells nothing";
    wire.Deliver(StatusFrame(-20000, false, 1));
    EXPECT_FALSE(link.HandleWaitingFrames());
    EXPECT_EQ(link.State(), LinkState::Linked);
    EXPECT_EQ(told, 2) << "linked, as soon as the frame is handled";
    EXPECT_TRUE(link.CloseByUser());
    EXPECT_EQ(told, 3) << "closed";
    EXPECT_TRUE(link.CloseByUser());
    EXPECT_EQ(told, 3) << "closing a closed port changes nothing";
    ASSERT_TRUE(link.OpenByUser(kAmp, 115200));
    EXPECT_EQ(told, 4) << "opened";
    watch.reset();
    EXPECT_TRUE(link.CloseByUser());
    EXPECT_EQ(told, 4);
}
