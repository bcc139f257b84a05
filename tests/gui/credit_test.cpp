#include "app/credit_roll.h"
#include "app/ui/credit.h"
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

using namespace varnel;

namespace {

constexpr int kW = 226, kH = 200;

struct Counts {
    int background = 0;
    int dark = 0;
    int other = 0;
};

// Pixels of `image` in rows [top, bottom), columns [1, W-1).
Counts CountPixels(const wxImage& image, int top, int bottom) {
    Counts c;
    const wxColour bg = Credit::Background();
    for (int y = top; y < bottom; ++y)
        for (int x = 1; x < image.GetWidth() - 1; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if (r == bg.Red() && g == bg.Green() && b == bg.Blue())
                ++c.background;
            else if (r + g + b < 3 * 100)
                ++c.dark;
            else
                ++c.other;
        }
    return c;
}

class CreditTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "credit");
        panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(kW, kH));
        frame->SetClientSize(kW, kH);
        frame->Show();
        varnel::test::WaitFor([&] { return panel->IsShownOnScreen(); });
    }
    void TearDown() override { frame->Destroy(); }

    wxImage DrawAt(int position) {
        wxBitmap target(kW, kH);
        wxMemoryDC dc(target);
        credit.SetPosition(position);
        credit.Draw(dc, kW, kH);
        dc.SelectObject(wxNullBitmap);
        return target.ConvertToImage();
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    Credit credit;
};

} // namespace

TEST_F(CreditTest, HeaderAboveTheSeparatorAndRollBelowIt) {
    credit.Prepare(panel);
    ASSERT_TRUE(credit.IsPrepared());

    const wxImage start = DrawAt(0);
    const Counts header = CountPixels(start, 2, kCreditSeparatorY);
    EXPECT_GT(header.dark, 50) << "header text drawn";
    EXPECT_GT(header.background, header.dark);
    // The separator is a full black row.
    const Counts separator = CountPixels(start, kCreditSeparatorY, kCreditSeparatorY + 1);
    EXPECT_EQ(separator.dark, kW - 2);
    // At position 0 the roll is still below the panel.
    const Counts emptyRoll = CountPixels(start, kCreditSeparatorY + 1, kH - 1);
    EXPECT_EQ(emptyRoll.dark + emptyRoll.other, 0);

    // Once it has risen, names show below the separator.
    const Counts risen = CountPixels(DrawAt(145 + 60), kCreditSeparatorY + 1, kH - 1);
    EXPECT_GT(risen.dark, 50);
}

TEST_F(CreditTest, DrawingSetsTheWrapLimitFromTheLineHeight) {
    EXPECT_EQ(credit.WrapLimit(), 999);
    credit.Prepare(panel);
    DrawAt(0);
    const int rollPart = credit.WrapLimit() - kH;
    EXPECT_GT(rollPart, 0);
    EXPECT_EQ(rollPart % credit.LineCount(), 0) << "d x lineCount + H";
    // After the limit the roll has scrolled out: only background below the separator.
    const Counts gone = CountPixels(DrawAt(credit.WrapLimit()), kCreditSeparatorY + 1, kH - 1);
    EXPECT_EQ(gone.dark + gone.other, 0);
}

TEST_F(CreditTest, DrawsTheHeaderBeforeTheRollIsPrepared) {
    const Counts header = CountPixels(DrawAt(300), 2, kCreditSeparatorY);
    EXPECT_GT(header.dark, 50);
    // A roll prepared on a smaller panel than it is drawn at stays in bounds.
    panel->SetSize(140, 40);
    credit.Prepare(panel);
    // Wherever the roll stands, it never draws over the header or the
    // separator above it.
    const Counts unrolled = CountPixels(DrawAt(0), 2, kCreditSeparatorY);
    EXPECT_EQ(unrolled.dark, header.dark);
    for (int position : {0, 150, 400, 700, 2000}) {
        SCOPED_TRACE(position);
        const wxImage drawn = DrawAt(position);
        EXPECT_EQ(CountPixels(drawn, 2, kCreditSeparatorY).dark, header.dark);
        EXPECT_EQ(CountPixels(drawn, kCreditSeparatorY, kCreditSeparatorY + 1).dark, kW - 2);
    }
}
