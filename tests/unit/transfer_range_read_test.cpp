// The one range reader under each transfer that reads the EEPROM back: the
// read-back, the backup, the download's look at the amplifier's header and
// the verify. Each meets the same faults (answers without data, no answers,
// a cancel, a lost link) and ends its own way, with the reason kept apart
// from the text.
#include "ampconf/amp_down_data.h"
#include "record_fixtures.h"
#include "transfer/config_download.h"
#include "transfer/eeprom_backup.h"
#include "transfer/firmware_update.h"
#include "transfer/read_back.h"
#include "transfer_fakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>

using namespace varnel;
using namespace varnel::test;

namespace {

using Frame = std::vector<uint8_t>;

enum class Fault { ShortAnswers, Silent, Cancel, LinkLost };

const char* FaultName(Fault f) {
    switch (f) {
    case Fault::ShortAnswers:
        return "answers without data";
    case Fault::Silent:
        return "no answers";
    case Fault::Cancel:
        return "cancel";
    case Fault::LinkLost:
        return "link lost";
    }
    return "";
}

enum class Group { ReadBack, Backup, Header, Verify };

const char* GroupName(Group g) {
    switch (g) {
    case Group::ReadBack:
        return "read-back";
    case Group::Backup:
        return "backup";
    case Group::Header:
        return "download's header";
    case Group::Verify:
        return "verify";
    }
    return "";
}

struct Rig {
    std::unique_ptr<AmpSettingRecord> record = std::make_unique<AmpSettingRecord>();
    std::unique_ptr<AmpDownData> image;
    RecordingSender sender;
    RecordingListener listener;
    std::unique_ptr<Transfer> transfer;
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(0x40000, 0x33);
    std::size_t seen = 0;
    int64_t nowMs = 1000;

    explicit Rig(Group group) {
        KeepOnlyBackgrounds(*record, 7); // 964 blocks
        if (group == Group::Header)
            record->eeprom2Type = 2; // names a second EEPROM: the header is read first
        image = std::make_unique<AmpDownData>(*record);
        image->BuildImage();
        std::copy(image->imageBytes.begin(), image->imageBytes.end(), eeprom.begin());
        eeprom[image_address::kEepromsFitted] = 0x02; // one EEPROM fitted
        switch (group) {
        case Group::ReadBack: {
            auto t = std::make_unique<ReadBack>(sender, listener);
            EXPECT_TRUE(t->Start(0, 4096, nowMs));
            transfer = std::move(t);
            break;
        }
        case Group::Backup: {
            auto t = std::make_unique<EepromBackup>(sender, listener);
            EXPECT_TRUE(t->Start(0, nowMs));
            transfer = std::move(t);
            break;
        }
        case Group::Header: {
            auto t = std::make_unique<ConfigDownload>(sender, listener);
            DownloadOptions options = QuietDownload(false);
            options.askBeforeSecondEeprom = false;
            EXPECT_TRUE(t->Start(*image, options, nowMs));
            transfer = std::move(t);
            break;
        }
        case Group::Verify: {
            auto t = std::make_unique<ConfigVerify>(sender, listener);
            EXPECT_TRUE(t->Start(*image, nowMs));
            transfer = std::move(t);
            break;
        }
        }
    }

    // Answers the reads sent so far: whole, or with the address echo alone.
    // False when there was nothing to answer.
    bool Answer(bool whole, std::size_t most = SIZE_MAX) {
        bool any = false;
        for (; seen < sender.frames.size() && most > 0 && transfer->Active(); ++seen) {
            const Frame& f = sender.frames[seen];
            if (f[1] != cmd::ReadBlock)
                continue;
            const uint32_t a = RecordingSender::AddressOf(f);
            Frame u(6 + kBlockSize);
            BuildReadBlockAnswer(u.data(), a, eeprom.data() + a);
            if (!whole) {
                u.resize(6);
                u[0] = 6;
            }
            transfer->OnFrame(u.data(), u.size(), ++nowMs);
            any = true;
            --most;
        }
        return any;
    }
    void WaitOut() {
        for (int i = 0; i < 20 && transfer->Active(); ++i) {
            nowMs = std::max(nowMs + 1, transfer->NextDeadlineMs());
            transfer->Advance(nowMs);
        }
    }
    std::size_t Sent(uint8_t command) const { return sender.With(command).size(); }
};

struct Expect {
    TransferStatus status;
    EndReason reason;
    const char* says; // a part of the message
};

} // namespace

TEST(RangeRead, EachReaderEndsEachFaultItsOwnWay) {
    struct Case {
        Group group;
        Fault fault;
        Expect expect;
    };
    using S = TransferStatus;
    using R = EndReason;
    const Case cases[] = {
        {Group::ReadBack,
         Fault::ShortAnswers,
         {S::Failed, R::NoReadData, "does not give its EEPROM back."}},
        {Group::ReadBack, Fault::Silent, {S::Failed, R::NoAnswer, "after 3 tries."}},
        {Group::ReadBack,
         Fault::Cancel,
         {S::Cancelled, R::None, "Read-back cancelled at 0x000200."}},
        {Group::ReadBack, Fault::LinkLost, {S::Failed, R::LinkLost, "(write failed)."}},
        {Group::Backup, Fault::ShortAnswers, {S::Failed, R::NoReadData, "nothing was backed up."}},
        {Group::Backup, Fault::Silent, {S::Failed, R::NoAnswer, "tries; nothing was backed up."}},
        {Group::Backup,
         Fault::Cancel,
         {S::Cancelled, R::None, "Backup cancelled at 0x000200; nothing was backed up."}},
        {Group::Backup,
         Fault::LinkLost,
         {S::Failed, R::LinkLost, "The link to the amplifier was lost at 0x"}},
        {Group::Header, Fault::Silent, {S::Failed, R::NoAnswer, "tries; nothing was written."}},
        {Group::Header,
         Fault::Cancel,
         {S::Cancelled, R::None, "cancelled before anything was written"}},
        {Group::Verify,
         Fault::ShortAnswers,
         {S::Failed, R::NoReadData, "could not be verified. Nothing in the amplifier was changed"}},
        {Group::Verify,
         Fault::Silent,
         {S::Failed, R::NoAnswer,
          "Verify stopped: the amplifier did not answer the read of 0x000000 after 3 tries."}},
        {Group::Verify,
         Fault::Cancel,
         {S::Cancelled, R::None, "Verify cancelled at 0x000200; everything before it matched."}},
        {Group::Verify,
         Fault::LinkLost,
         {S::Failed, R::LinkLost, "The link to the amplifier was lost while verifying at 0x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GroupName(c.group)) + ", " + FaultName(c.fault));
        Rig rig(c.group);
        ASSERT_TRUE(rig.transfer->Active());
        switch (c.fault) {
        case Fault::ShortAnswers:
            rig.Answer(false);
            break;
        case Fault::Silent:
            rig.WaitOut();
            break;
        case Fault::Cancel:
            // A group in, then the cancel; the header's one block would let
            // the download begin.
            rig.Answer(true, c.group == Group::Header ? 0 : 4);
            ASSERT_TRUE(rig.transfer->Cancel(rig.nowMs));
            break;
        case Fault::LinkLost:
            rig.Answer(true, 3);
            rig.sender.failWrites = true;
            rig.Answer(true); // the next request cannot go out
            break;
        }
        ASSERT_FALSE(rig.transfer->Active());
        ASSERT_EQ(rig.listener.ends.size(), 1u) << "one end, told once";
        const TransferEnd& end = rig.listener.ends[0];
        EXPECT_EQ(end.status, c.expect.status) << end.message;
        EXPECT_EQ(end.reason, c.expect.reason) << end.message;
        EXPECT_NE(end.message.find(c.expect.says), std::string::npos) << end.message;
        EXPECT_EQ(end.shown, end.message) << "no catalogue here: the window's text is the English";
        EXPECT_TRUE(rig.listener.Logged(end.message)) << "the monitor hears the same end";
        EXPECT_EQ(rig.Sent(cmd::WriteBlock), 0u) << "a reader writes nothing";
        EXPECT_EQ(rig.Sent(cmd::NFlag), 0u) << "nor touches the N flag";
    }
}

// The header read is a look before writing, not the run's end: an amplifier
// that gives no bytes back is taken to have the first EEPROM only, and a
// lost link ends the run before anything is written.
TEST(RangeRead, TheDownloadsHeaderReadGoesOnWithoutDataAndStopsWithoutALink) {
    {
        Rig rig(Group::Header);
        rig.Answer(false);
        EXPECT_TRUE(rig.transfer->Active());
        EXPECT_EQ(rig.Sent(cmd::NFlag), 1u) << "'N' 0: the download has begun";
        EXPECT_EQ(rig.Sent(cmd::WriteBlock), 1u);
        EXPECT_TRUE(rig.listener.ends.empty());
    }
    {
        Rig rig(Group::Header);
        rig.sender.failWrites = true;
        rig.WaitOut(); // the resend of the header's read cannot go out
        ASSERT_EQ(rig.listener.ends.size(), 1u);
        EXPECT_EQ(rig.listener.ends[0].reason, EndReason::LinkLost);
        EXPECT_EQ(rig.listener.ends[0].caption, "Amp Configuration");
        EXPECT_EQ(rig.Sent(cmd::NFlag), 0u);
    }
}

// An answer that is no answer to a read out (late, repeated, for another
// address) is counted and passed over by every reader alike.
TEST(RangeRead, StrayAnswersAreCountedAndIgnored) {
    for (const Group g : {Group::ReadBack, Group::Backup, Group::Verify}) {
        SCOPED_TRACE(GroupName(g));
        Rig rig(g);
        Frame u(6 + kBlockSize);
        BuildReadBlockAnswer(u.data(), 0x3FF80, rig.eeprom.data());
        rig.transfer->OnFrame(u.data(), u.size(), ++rig.nowMs);
        rig.transfer->OnFrame(u.data(), 5, ++rig.nowMs); // cut short
        EXPECT_EQ(rig.transfer->IgnoredFrames(), 2u);
        EXPECT_TRUE(rig.transfer->Active());
        while (rig.Answer(true)) {
        }
        ASSERT_EQ(rig.listener.ends.size(), 1u);
        EXPECT_TRUE(rig.listener.ends[0].Ok()) << rig.listener.ends[0].message;
    }
}

namespace {

// The shipped Japanese catalogue as a lookup, read from po/ja.po: msgid to
// msgstr, the C escapes undone.
std::map<std::string, std::string>& JapaneseCatalogue() {
    static std::map<std::string, std::string> catalogue;
    return catalogue;
}

std::string Unquote(const std::string& line) {
    const std::size_t from = line.find('"'), to = line.rfind('"');
    std::string out;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (line[i] == '\\' && i + 1 < to) {
            const char c = line[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += line[i];
        }
    }
    return out;
}

void LoadJapanese() {
    std::ifstream in(std::string(VARNEL_TEST_DATA_DIR) + "/../../po/ja.po");
    ASSERT_TRUE(in) << "po/ja.po";
    std::string line, id, str, *into = nullptr;
    const auto keep = [&] {
        if (!id.empty() && !str.empty())
            JapaneseCatalogue()[id] = str;
        id.clear();
        str.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgid ", 0) == 0) {
            keep();
            id = Unquote(line);
            into = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            str = Unquote(line);
            into = &str;
        } else if (!line.empty() && line[0] == '"' && into) {
            *into += Unquote(line);
        } else {
            into = nullptr;
        }
    }
    keep();
}

std::string Japanese(const char* english) {
    const auto found = JapaneseCatalogue().find(english);
    return found == JapaneseCatalogue().end() ? english : found->second;
}

} // namespace

// With the Japanese catalogue installed, an end is said in Japanese with its
// address filled in, while the monitor's and the terminal's text stays English.
TEST(TransferEnds, ComeOutInTheWindowsLanguageWithTheirValues) {
    LoadJapanese();
    SetTextLookup(Japanese);
    Rig silent(Group::ReadBack);
    silent.WaitOut();
    Rig lost(Group::Verify);
    lost.sender.failWrites = true;
    lost.WaitOut();
    SetTextLookup(nullptr);

    ASSERT_EQ(silent.listener.ends.size(), 1u);
    const TransferEnd& noAnswer = silent.listener.ends[0];
    EXPECT_EQ(noAnswer.message, "The amplifier did not answer the read of 0x000000 after 3 tries.");
    EXPECT_EQ(noAnswer.shown, "0x000000 の読み出しに 3 回試してもアンプが応答しませんでした。");
    EXPECT_EQ(noAnswer.AsResult().Shown(), noAnswer.shown);

    ASSERT_EQ(lost.listener.ends.size(), 1u);
    const TransferEnd& linkLost = lost.listener.ends[0];
    EXPECT_EQ(linkLost.reason, EndReason::LinkLost);
    EXPECT_EQ(linkLost.message,
              "The link to the amplifier was lost while verifying at 0x000000 (write failed).");
    EXPECT_EQ(linkLost.shown, "0x000000 の照合中にアンプとの接続が失われました (write failed)。");
}

// The refusals and the firmware's ends are made with their values too: each
// comes out in Japanese with the values in it, and in English for the log.
TEST(TransferEnds, RefusalsAndFirmwareEndsComeOutInTheWindowsLanguage) {
    LoadJapanese();
    SetTextLookup(Japanese);
    RecordingSender sender;
    RecordingListener listener;
    FirmwareUpdate firmware(sender, listener);
    const bool refused = !firmware.StartUpdate(FirmwareImage{}, "empty.mcs", 1000);
    const Said refusedSaid{firmware.End().message, firmware.End().shown};
    EXPECT_TRUE(firmware.StartErase(1000));
    EXPECT_TRUE(firmware.Cancel(1001));
    const std::vector<uint8_t> tiny(100);
    BackupRange one;
    one.fromHeader = true;
    one.bytes = kOneEepromBytes;
    struct Case {
        const char* what;
        Said said;
        const char* english;  // a part of the English
        const char* japanese; // a part of the Japanese, with the values
    };
    const Case cases[] = {
        {"pictures past the fitted EEPROM", TooLargeText(223488, 131072),
         "needs 223488 bytes of EEPROM, but the fitted EEPROM holds 131072 bytes",
         "この設定には 223488 バイトのEEPROMが必要ですが、実装されているEEPROMは 131072 バイト"},
        {"a restore longer than the amplifier's EEPROM", RestoreTooLongText(262144, one),
         "The backup holds 262144 bytes, but the amplifier's header says it has one EEPROM "
         "(131072 bytes)",
         "バックアップは 262144 バイトありますが、アンプのヘッダーにはEEPROMが1個 (131072 バイト)"},
        {"a backup whose header is odd", RestoreHeaderRefusal(RestoreHeaderProblem(tiny)),
         "The file is not a configuration backup: it holds 100 bytes, less than the 512 of a "
         "configuration's header.",
         "このファイルは設定のバックアップではありません: "},
        {"the odd header's own phrase", RestoreHeaderProblem(tiny),
         "it holds 100 bytes, less than the 512 of a configuration's header", "100 バイト"},
        {"a firmware image of the wrong size", refusedSaid,
         "The firmware image holds 0 bytes; the flash area written is 524288.",
         "ファームウェアのイメージは 0 バイトですが、書き込むフラッシュの領域は 524288 バイト"},
        {"an erase cancelled before it went out",
         Said{firmware.End().message, firmware.End().shown},
         "Erase cancelled before the erase; nothing was sent.", "消去を始める前に取り消しました。"},
    };
    SetTextLookup(nullptr);
    EXPECT_TRUE(refused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.said.english.find(c.english), std::string::npos) << c.said.english;
        EXPECT_NE(c.said.shown.find(c.japanese), std::string::npos) << c.said.shown;
    }
}
