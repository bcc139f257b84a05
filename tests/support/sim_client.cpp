/*
 * Runs a simulator and talks to it through a serial port opened on its slave path. Start must
 * succeed before frames are exchanged; Send writes one, and Next, NextWith and Collect take
 * incoming ones off the port. The free functions build the request frames that tests pass to Send
 * or Ask.
 */
#include "sim_client.h"

#include <gtest/gtest.h>

#include <chrono>

namespace varnel::test {

SimulatorOptions SimClient::QuietOptions() {
    SimulatorOptions o;
    o.meterRate = 0;
    return o;
}

SimClient::SimClient(SimulatorOptions options)
    : sim(std::make_unique<VarnelSimulator>(std::move(options))) {}

SimClient::~SimClient() {
    // The port lets go of the line before the simulator behind it stops.
    port.Close();
    sim->Stop();
}

Result SimClient::Start() {
    // The simulator has to be running before the port is opened on its path, and its own failure
    // is returned unchanged.
    if (Result started = sim->Start(); !started)
        return started;
    if (!Open())
        return Result::Failure("cannot open " + sim->SlavePath() + ": " + port.GetLastError());
    return Result::Success();
}

bool SimClient::Open() {
    return port.Open(sim->SlavePath(), 115200).Ok();
}

bool SimClient::Send(const Frame& frame) {
    return port.Write(frame.data(), frame.size());
}

Frame SimClient::Next(int timeoutMs) {
    uint8_t buffer[kFrameCapacity];
    std::size_t count = 0;
    // An empty frame means that none was received in time, which the callers below rely on.
    if (!port.WaitFrame(buffer, sizeof buffer, &count, timeoutMs))
        return {};
    return Frame(buffer, buffer + count);
}

Frame SimClient::NextWith(uint8_t command, int timeoutMs) {
    // The deadline is set once, so a stream of other frames cannot prolong the wait. Those frames
    // are dropped and no later call sees them.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return {};
        Frame f = Next(static_cast<int>(left));
        // The size is tested first because an empty frame has no command byte to read.
        if (f.size() >= 2 && f[1] == command)
            return f;
    }
}

// An empty result means either that sending failed or that no such answer came in time.
Frame SimClient::Ask(const Frame& frame, uint8_t answer, int timeoutMs) {
    if (!Send(frame))
        return {};
    return NextWith(answer, timeoutMs);
}

std::vector<Frame> SimClient::Collect(int ms) {
    std::vector<Frame> frames;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return frames;
        // An empty frame does not end the collection, which goes on until the time is up.
        Frame f = Next(static_cast<int>(left));
        if (!f.empty())
            frames.push_back(std::move(f));
    }
}

Frame StatusRequest(uint8_t argument) {
    return ShortFrame(cmd::StatusRequest, argument);
}

Frame VolumeFrame(int32_t mdb) {
    Frame f(kVolumeFrameLength);
    BuildVolumeFrame(f.data(), mdb, mdb);
    return f;
}

Frame ShortFrame(uint8_t command, uint8_t argument) {
    Frame f(kShortFrameLength);
    BuildShortFrame(f.data(), command, argument);
    return f;
}

Frame WriteBlock(uint32_t address, const std::vector<uint8_t>& block) {
    // Only the block's address reaches the builder, so the caller must supply as many bytes as it
    // copies.
    Frame f(kWriteBlockFrameLength);
    BuildWriteBlockFrame(f.data(), address, block.data());
    return f;
}

Frame ReadBlock(uint32_t address) {
    Frame f(kReadBlockFrameLength);
    BuildReadBlockFrame(f.data(), address);
    return f;
}

Frame EraseFrame(uint8_t sectors, bool eraseOnly, uint32_t imageSize) {
    Frame f(kEraseFrameLength);
    // The builder takes the image size first, unlike this function.
    BuildEraseFrame(f.data(), imageSize, sectors, eraseOnly);
    return f;
}

Frame FirmwareBlock(uint32_t offset, const std::vector<uint8_t>& block) {
    Frame f(kFirmwareBlockFrameLength);
    BuildFirmwareBlockFrame(f.data(), offset, block.data());
    return f;
}

std::vector<uint8_t> Pattern(uint8_t seed, uint8_t step) {
    std::vector<uint8_t> block(kBlockSize);
    // Values wrap at 256: seed 250 with step 3 gives 250, 253, 0, 3.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(seed + i * step);
    return block;
}

Started::Started(SimulatorOptions o) : SimClient(std::move(o)) {
    const Result result = Start();
    started = result.Ok();
    // EXPECT records the failure but lets construction finish, so a test can look at `started`
    // before going on.
    EXPECT_TRUE(started) << result.Message();
}

} // namespace varnel::test
