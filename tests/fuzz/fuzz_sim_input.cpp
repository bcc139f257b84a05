// Arbitrary bytes from the PC into the simulated amplifier's receive path:
// line pacing, framing, dispatch to the device, answers and faults, all
// in-process without a pseudo-terminal. The simulator is the first peer to
// meet the program's bugs, so no byte stream may crash it or make it grow.
#include "sim_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace varnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    // The first bytes choose the line and the faults, so every path is
    // reached: pacing, dropped and corrupted answers, erase errors, a bad
    // EEPROM cell.
    static const unsigned bauds[] = {0, 0, 9600, 115200};
    SimEngine engine(data[0]);
    engine.SetBaud(bauds[data[1] & 3]);
    engine.SetDropEvery((data[1] >> 2) & 3);
    engine.SetCorruptEvery((data[1] >> 4) & 3);
    engine.SetMeterRate((data[1] & 0x40) ? 20 : 0);
    engine.SetDemoKnob(data[1] & 0x80);
    engine.Device().SetEraseError((data[2] & 1) ? data[3] : -1);
    engine.Device().SetStatusLength(26 + (data[2] >> 1));
    engine.Device().SetTiming(data[3] & 7, data[3] >> 5, data[2] & 3);
    // A bad cell in the first blocks, where short inputs write.
    engine.Device().SetEepromFault((data[3] & 0x10) ? data[0] : -1);
    data += 4;
    size -= 4;

    int64_t now = 0;
    engine.ClientOpened(now);
    std::vector<uint8_t> sent;
    // The rest is chunks: a time step in milliseconds, a length, the bytes.
    while (size >= 2) {
        now += int64_t(data[0]) * 1000;
        std::size_t n = data[1];
        data += 2;
        size -= 2;
        if (n > size)
            n = size;
        engine.Receive(data, n, now);
        data += n;
        size -= n;
        engine.Advance(now);
        sent.clear();
        engine.TakeTransmit(now, &sent);
        if (engine.RecentFrames().size() > SimEngine::kHistoryFrames)
            std::abort();
    }
    // Let every delayed answer and paced byte go out; bounded, since an
    // erase may take hours of device time.
    for (int i = 0; i < 64 && engine.NextEventUs() != SimEngine::kNever; ++i) {
        now = std::max(now, engine.NextEventUs());
        engine.Advance(now);
        sent.clear();
        engine.TakeTransmit(now, &sent);
    }
    return 0;
}
