// The configuration download, verify and read-back against the simulated
// amplifier over a real pseudo-terminal: what the simulator's EEPROM holds
// afterwards, and the frames it received.
#include "ampconf/amp_down_data.h"
#include "ampconf/picture_convert.h"
#include "common/hex.h"
#include "record_fixtures.h"
#include "scratch_dir.h"
#include "sim_client.h"
#include "sim_process.h"
#include "sim_transfer_link.h"
#include "transfer/config_download.h"
#include "transfer/read_back.h"
#include "transfer_fakes.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace varnel;
using namespace varnel::test;

namespace {

// Drives a configuration download, a verify and a read-back over a serial link to a simulated
// amplifier, then judges each run by three things: the end it reports, the simulator's EEPROM and
// flag, and the frames the simulator received. A test prepares a record, lets the image made from
// it be sent, and pumps answers through RunToEnd until the transfer is over. Where frames are
// counted, Settle must come first, and its own read then shows up as one more received frame.
// Simulator options such as dropped answers or a bad cell are set before the link is made.
struct Link : SimTransferLink<SerialFrameSource> {
    using SimTransferLink::SimTransferLink;
    // Everything sent before has been handled once the simulator answers a
    // read sent after it (a read, since its answer names its address).
    void Settle() {
        // Frames on the link are handled in order, so an answer to this read means the simulator
        // has already dealt with whatever was sent earlier. Without it a test could look at the
        // received frames while the last ones are still on their way.
        const Frame u = client.Ask(ReadBlock(kBarrier), cmd::ReadBlockAnswer);
        uint32_t address = 0;
        ASSERT_TRUE(DecodeReadBlockAddress(u.data(), u.size(), &address));
        // An answer left over from an earlier read would carry another address and prove nothing
        // about the frames sent since.
        ASSERT_EQ(address, kBarrier);
    }
    // This is the last 128-byte block below 0x40000. The backgrounds-only image ends at 123392
    // (0x1E200), so a barrier read cannot be mistaken for a read of that image.
    static constexpr uint32_t kBarrier = 0x3FF80;
};

struct Config {
    // Must stay declared before the image: members are initialised in this order, and the image is
    // made from this record.
    std::unique_ptr<AmpSettingRecord> record = std::make_unique<AmpSettingRecord>();
    std::unique_ptr<AmpDownData> image = std::make_unique<AmpDownData>(*record);
};

// The defaults with the pictures the program ships.
std::unique_ptr<Config> Defaults() {
    auto c = std::make_unique<Config>();
    // The record is filled after the image object was made from it. The tests rely on this order
    // working: changes to the record still count until the image is built.
    ConvertAllPictures(*c->record);
    return c;
}

std::unique_ptr<Config> BackgroundsOnly() {
    auto c = std::make_unique<Config>();
    // Leaves an image of 964 blocks, 964 * 128 = 123392 bytes, which other tests here use as fixed
    // numbers.
    KeepOnlyBackgrounds(*c->record, 11);
    return c;
}

// Downloads (with verify) and compares the simulator's EEPROM with the image.
void DownloadAndCompare(Link& link, Config& config) {
    ConfigDownload download(link.sender, link.listener);
    ASSERT_TRUE(download.Start(*config.image, QuietDownload(true), link.source.NowMs()))
        << download.End().message;
    const TransferEnd& end = RunToEnd(download, link.source);
    ASSERT_TRUE(end.Ok()) << end.message;
    EXPECT_TRUE(end.verified);
    // Whole blocks are sent, so the comparison covers BlockCount() * 128 bytes, including whatever
    // fills up the last block, rather than stopping at the image's end.
    const uint32_t bytes = download.BlockCount() * 128;
    EXPECT_EQ(end.bytes, bytes);
    const std::vector<uint8_t> eeprom = link.client.Sim().Eeprom(0, bytes);
    // Taken only after the run, because nothing in this helper builds the image before Start.
    const std::vector<uint8_t> want(config.image->imageBytes.begin(),
                                    config.image->imageBytes.begin() + bytes);
    // The sizes must match before the comparison below: std::mismatch is given no end for the
    // second range and would read past it if it were shorter.
    ASSERT_EQ(eeprom.size(), want.size());
    const auto diff = std::mismatch(eeprom.begin(), eeprom.end(), want.begin());
    // Both ranges begin at EEPROM address 0, so the offset of the first difference is also its
    // address.
    EXPECT_TRUE(diff.first == eeprom.end())
        << "first difference at " << EepromAddressText(uint32_t(diff.first - eeprom.begin()));
}

} // namespace

TEST(TransferDownloadSim, TheDefaultsWithBothEepromsLandByteForByte) {
    auto config = Defaults();
    // The second EEPROM is what makes the shipped pictures fit; with it set to 0, as in
    // RefusalsSendNoFrame, the same configuration is refused as too large.
    config->record->eeprom2Type = 2;
    Link link;
    ASSERT_TRUE(link.client.started);
    DownloadAndCompare(link, *config);
    EXPECT_GT(config->image->imageEnd, kEepromSize) << "the defaults should need both EEPROMs";
    // A configuration for two EEPROMs first reads the amplifier's header.
    const std::vector<Frame> got = link.Received();
    ASSERT_GE(got.size(), 2u);
    // The first byte of a frame is its whole length, itself included: 6 for this header request, 3
    // for the flag frame after it.
    EXPECT_EQ(got[0], (Frame{6, 'U', 0, 0, 0, 0}));
    EXPECT_EQ(got[1], (Frame{3, 'N', 0}));
}

TEST(TransferDownloadSim, GlyphsAtTheirLargestRunIntoTheSecondEeprom) {
    auto config = Defaults();
    AmpSettingRecord& r = *config->record;
    FillEveryPicture(r, 5);
    // Sizes are raised in the record before Start, so the image is laid out with them.
    for (GlyphSize& g : r.glyphSizes)
        g = {kSmallGlyphMaxWidth, kSmallGlyphMaxHeight, kLargeGlyphMaxSide, kLargeGlyphMaxSide};
    // With every glyph at its largest the shipped icons no longer fit too.
    for (IconSize& s : r.iconSizes)
        s = {};
    r.eeprom1Type = 1;
    r.eeprom2Type = 1;
    Link link;
    ASSERT_TRUE(link.client.started);
    DownloadAndCompare(link, *config);
    // The margin of 100000 bytes makes sure the image reaches well into the second EEPROM instead
    // of just touching it.
    EXPECT_GT(config->image->imageEnd, kEepromSize + 100000);
}

TEST(TransferDownloadSim, NineHundredSixtyFourBlocksThenTheClosingFrames) {
    auto config = BackgroundsOnly();
    Link link;
    ASSERT_TRUE(link.client.started);
    ConfigDownload download(link.sender, link.listener);
    // Verify is off, so no read-back frames get into the count below.
    ASSERT_TRUE(download.Start(*config->image, QuietDownload(false), link.source.NowMs()));
    const TransferEnd& end = RunToEnd(download, link.source);
    ASSERT_TRUE(end.Ok()) << end.message;
    // The text is matched only up to the elapsed time, which differs from run to run.
    EXPECT_NE(end.message.find("Downloaded 964 blocks (123392 bytes) in "), std::string::npos);
    link.Settle();

    const std::vector<Frame> got = link.Received();
    // One 'N' 0, 964 blocks, the two closing frames '2' 1 and 'N' 1, and the read that Settle
    // sent: 968 in all.
    ASSERT_EQ(got.size(), 1 + 964 + 2 + 1u);
    EXPECT_EQ(got[0], (Frame{3, 'N', 0}));
    for (uint32_t i = 0; i < 964; ++i) {
        ASSERT_EQ(got[1 + i][1], cmd::WriteBlock) << i;
        // The address is the 24-bit number at offset 3. Block i follows the opening flag frame at
        // index 1 + i, so the last one, i = 963, must carry 963 * 128 = 123264.
        ASSERT_EQ(GetU24(got[1 + i].data() + 3), i * 128) << i;
    }
    EXPECT_EQ(got[965], (Frame{3, '2', 1}));
    EXPECT_EQ(got[966], (Frame{3, 'N', 1}));
    EXPECT_EQ(link.client.Sim().NFlag(), 1);

    // A 'd' nobody asked for, now that the download is over, sends nothing.
    const Frame stray{3, cmd::WriteBlockAck, 0};
    download.OnFrame(stray.data(), stray.size(), link.source.NowMs());
    link.Settle();
    // The one extra frame is the second Settle's own read; an answer to the stray acknowledgement
    // would make it two.
    EXPECT_EQ(link.Received().size(), got.size() + 1);
}

TEST(TransferDownloadSim, RefusalsSendNoFrame) {
    struct Case {
        const char* what;
        uint8_t eeprom1;
        uint8_t eeprom2;
        const char* caption;
    };
    const Case cases[] = {
        {"no EEPROM", 0, 0, "EEPROM not found"},
        {"the shipped pictures with one EEPROM", 1, 0, "Configuration too large"},
    };
    auto config = Defaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->record->eeprom1Type = c.eeprom1;
        config->record->eeprom2Type = c.eeprom2;
        // A new link for each case starts with an empty list of received frames, while the
        // configuration is shared and has both EEPROM types set again each time.
        Link link;
        ASSERT_TRUE(link.client.started);
        ConfigDownload download(link.sender, link.listener);
        EXPECT_FALSE(download.Start(*config->image, QuietDownload(true), link.source.NowMs()));
        EXPECT_FALSE(download.Active());
        EXPECT_EQ(download.End().caption, c.caption);
        const Frame stray{3, cmd::WriteBlockAck, 0};
        // A refused download must also ignore a late acknowledgement, which could otherwise set it
        // sending blocks.
        download.OnFrame(stray.data(), stray.size(), link.source.NowMs());
        link.Settle();
        // The barrier read is the only frame, so neither the refusal nor the stray answer put
        // anything on the line.
        EXPECT_EQ(link.Received(), (std::vector<Frame>{ReadBlock(Link::kBarrier)}));
    }
}

TEST(TransferDownloadSim, RecoversFromDroppedAnswers) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.dropEvery = 100;
    Link link(o);
    ASSERT_TRUE(link.client.started);
    auto config = BackgroundsOnly();
    ConfigDownload download(link.sender, link.listener);
    ASSERT_TRUE(download.Start(*config->image, QuietDownload(true), link.source.NowMs()));
    const TransferEnd& end = RunToEnd(download, link.source);
    ASSERT_TRUE(end.Ok()) << end.message;
    EXPECT_TRUE(end.verified);
    EXPECT_GT(download.Resends(), 0u);
    // One answer in 100 is lost. The 964 block acknowledgements alone would account for about 9,
    // so more than 10 means that the verify reads lost answers as well.
    EXPECT_GT(link.client.Sim().Statistics().answersDropped, 10u);
    EXPECT_EQ(link.client.Sim().Eeprom(0, 123392),
              std::vector<uint8_t>(config->image->imageBytes.begin(),
                                   config->image->imageBytes.begin() + 123392));
}

TEST(TransferDownloadSim, ReadBackAsksInGroupsAndKeepsTheBytes) {
    ScratchDir dir;
    std::string eeprom(0x40000, '\0');
    // i * 31 alone repeats every 256 bytes; the second term changes the pattern every 512. Byte
    // 0x000 is 0 and byte 0x200 is 1, so data from a block 512 bytes away does not pass as right.
    for (std::size_t i = 0; i < eeprom.size(); ++i)
        eeprom[i] = static_cast<char>(i * 31 + (i >> 9));
    dir.Write("eeprom.bin", eeprom);
    SimulatorOptions o = SimClient::QuietOptions();
    // The simulator takes its EEPROM contents from this file, so the file is written and named
    // before the link starts it.
    o.eepromIn = dir.File("eeprom.bin");
    Link link(o);
    ASSERT_TRUE(link.client.started);

    ReadBack menu(link.sender, link.listener);
    ASSERT_TRUE(menu.Start(0, ReadBack::kMenuReadBytes, link.source.NowMs()));
    ASSERT_TRUE(RunToEnd(menu, link.source).Ok()) << menu.End().message;
    std::vector<uint32_t> asked;
    for (const Frame& f : link.Received())
        if (f[1] == cmd::ReadBlock)
            asked.push_back(GetU24(f.data() + 3));
    // Eight reads of 128 bytes make up the 1024 bytes, each block asked for once and in rising
    // order.
    EXPECT_EQ(asked,
              (std::vector<uint32_t>{0x000, 0x080, 0x100, 0x180, 0x200, 0x280, 0x300, 0x380}));
    EXPECT_EQ(menu.Bytes(), link.client.Sim().Eeprom(0, 1024));

    struct Range {
        uint32_t address;
        uint32_t length;
    };
    // The first range ends exactly at 0x40000, the second neither starts nor ends on a 128-byte
    // boundary, and the third has 16 bytes before 0x20000 and 24 after it.
    for (const Range r : {Range{0x3FF00, 256}, Range{0x1234, 1000}, Range{0x1FFF0, 40}}) {
        SCOPED_TRACE(EepromAddressText(r.address));
        ReadBack any(link.sender, link.listener);
        ASSERT_TRUE(any.Start(r.address, r.length, link.source.NowMs()));
        ASSERT_TRUE(RunToEnd(any, link.source).Ok()) << any.End().message;
        EXPECT_EQ(any.Bytes(), link.client.Sim().Eeprom(r.address, r.length));
    }
}

TEST(TransferDownloadSim, VerifyCatchesABadCell) {
    constexpr uint32_t kBad = 0x1A2F3;
    auto config = BackgroundsOnly();
    // Built by hand here because the expected byte is needed for the message before any Start.
    config->image->BuildImage();
    const uint8_t want = config->image->imageBytes[kBad];
    // The faulty cell gives back its byte with the lowest bit flipped, hence want ^ 1: a 0x40
    // would read as 0x41.
    const std::string says = "Verify failed at 0x01A2F3 (volume change display background, row "
                             "77, column 89): the amplifier holds 0x" +
                             HexDigits(want ^ 1, 2) + ", the configuration has 0x" +
                             HexDigits(want, 2) + ".";

    // The simulator in this process, verify after the download...
    SimulatorOptions o = SimClient::QuietOptions();
    o.eepromFault = kBad;
    Link link(o);
    ASSERT_TRUE(link.client.started);
    ConfigDownload download(link.sender, link.listener);
    ASSERT_TRUE(download.Start(*config->image, QuietDownload(true), link.source.NowMs()));
    const TransferEnd& end = RunToEnd(download, link.source);
    EXPECT_EQ(end.status, TransferStatus::Failed);
    EXPECT_EQ(end.address, kBad);
    EXPECT_EQ(end.message, says);

    // ... and the program given --eeprom-fault, verify on its own after a
    // download that cannot see the fault.
    SimProcess program;
    std::string error;
    ASSERT_TRUE(program.Start({"--meter-rate", "0", "--eeprom-fault", "0x1A2F3"}, &error)) << error;
    // Link brings its own simulator in this process, so the separate program needs its port,
    // sender and source set up by hand. The port is declared first because the other two use it.
    SerialPort port;
    ASSERT_TRUE(port.Open(program.LinkPath(), 115200)) << port.GetLastError();
    SerialPortSender sender(port);
    SerialFrameSource source(port);
    RecordingListener listener;
    ConfigDownload second(sender, listener);
    // Without verify the bad cell goes unnoticed and this download ends well, which leaves the
    // fault for ConfigVerify to find.
    ASSERT_TRUE(second.Start(*config->image, QuietDownload(false), source.NowMs()));
    ASSERT_TRUE(RunToEnd(second, source).Ok()) << second.End().message;
    ConfigVerify verify(sender, listener);
    ASSERT_TRUE(verify.Start(*config->image, source.NowMs()));
    EXPECT_EQ(RunToEnd(verify, source).message, says);
}

// The download lowers the amplifier's N flag with its first frame; stopped
// half-way by a cancel or by an amplifier gone quiet, it still raises it
// again, as a finished download does.
TEST(TransferDownloadSim, ADownloadStoppedHalfWayLeavesTheNFlagAtOne) {
    struct Case {
        const char* what;
        std::function<void(ConfigDownload&, Link&)> halfWay;
        TransferStatus status;
    };
    const Case cases[] = {
        {"cancelled",
         [](ConfigDownload& d, Link& link) { ASSERT_TRUE(d.Cancel(link.source.NowMs())); },
         TransferStatus::Cancelled},
        {"cancelled twice, so at once",
         [](ConfigDownload& d, Link& link) {
             // The first Cancel lets the download wind down; the second, made before any further
             // answer, ends it at once. Both must be accepted.
             ASSERT_TRUE(d.Cancel(link.source.NowMs()));
             ASSERT_TRUE(d.Cancel(link.source.NowMs()));
         },
         TransferStatus::Cancelled},
        {"the amplifier falls silent",
         [](ConfigDownload&, Link& link) { link.client.Sim().SetSilent(true); },
         TransferStatus::Failed},
    };
    auto config = BackgroundsOnly();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Link link;
        ASSERT_TRUE(link.client.started);
        ConfigDownload download(link.sender, link.listener);
        ASSERT_TRUE(download.Start(*config->image, QuietDownload(true), link.source.NowMs()));
        bool done = false;
        const TransferEnd& end = RunToEnd(download, link.source, [&](const uint8_t*, std::size_t) {
            // Acts once, when half of the 964 blocks (482) are acknowledged. Without the done
            // flag, later frames would cancel or silence again.
            if (done || download.BlocksAcknowledged() < download.BlockCount() / 2)
                return;
            done = true;
            EXPECT_EQ(link.client.Sim().NFlag(), 0) << "lowered while the download runs";
            c.halfWay(download, link);
        });
        // Had the half-way point never come, the checks below would judge an undisturbed download.
        ASSERT_TRUE(done);
        EXPECT_EQ(end.status, c.status) << end.message;
        EXPECT_LT(end.blocks, download.BlockCount());
        // Polled rather than settled: a silent simulator still takes in the closing flag but would
        // never answer Settle's read.
        EXPECT_TRUE(WaitUntil([&] { return link.client.Sim().NFlag() == 1; }));
        const std::vector<Frame> got = link.Received();
        // Searched from the back, since the opening 'N' 0 is in the list too and only the last
        // flag frame tells what the amplifier is left with.
        const auto lastFlag = std::find_if(got.rbegin(), got.rend(),
                                           [](const Frame& f) { return f[1] == cmd::NFlag; });
        ASSERT_NE(lastFlag, got.rend());
        EXPECT_EQ(*lastFlag, (Frame{3, 'N', 1}));
    }
}

// A block sent again is confirmed by reading it back; an amplifier whose
// read answers stop after the address echo cannot confirm it, and the
// download says so instead of trying the block again to no purpose.
TEST(TransferDownloadSim, AConfirmingReadWithoutDataIsNamedAsTheReason) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.shortReads = true;
    o.dropEvery = 50; // the 'd' of block 50
    Link link(o);
    ASSERT_TRUE(link.client.started);
    auto config = BackgroundsOnly();
    ConfigDownload download(link.sender, link.listener);
    ASSERT_TRUE(download.Start(*config->image, QuietDownload(false), link.source.NowMs()));
    const TransferEnd& end = RunToEnd(download, link.source);
    EXPECT_EQ(end.status, TransferStatus::Failed);
    // Blocks are counted from 1 in the message but from 0 in the address: block 50 starts at 49 *
    // 128 = 6272, which is 0x1880.
    EXPECT_EQ(end.address, 49u * 128);
    EXPECT_EQ(end.message.rfind(std::string(kReadAnswersCarryNoData) +
                                    ", so the block at 0x001880 (block 50 of 964) could not be "
                                    "confirmed",
                                0),
              0u)
        << end.message;
    // The block goes out a second time after its lost acknowledgement, and no third time once the
    // confirming read comes back without data.
    EXPECT_EQ(download.Resends(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return link.client.Sim().NFlag() == 1; }));
}
