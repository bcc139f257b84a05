/*
 * Prepare draws the whole roll once into a bitmap that stays selected in rollDC. Draw then builds
 * each frame off screen, header first and then the part of the roll that RollWindow picks for the
 * position, and puts it on the target in one step, so no half-drawn frame shows. Scrolling
 * therefore costs a copy, not a new text layout.
 */
#include "app/ui/credit.h"

#include "app/credit_roll.h"
#include "common/utf8_text.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace varnel {

namespace {

wxFont PointFont(const wxFont& base, int points, bool bold) {
    wxFont font = base.IsOk() ? base : *wxNORMAL_FONT;
    font.SetPointSize(points);
    font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    return font;
}

// Measures the first roll line to stand for all of them. At least 1, so heights multiplied from it
// cannot become zero.
int LineHeight(wxDC& dc, const wxFont& font) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(FromUtf8(kCreditRollLines[0]), &w, &h, nullptr, nullptr, &font);
    return std::max(1, static_cast<int>(h));
}

} // namespace

Credit::Credit() : lineCount(CountRollLines(kCreditRollLines)) {}

Credit::~Credit() {
    if (rollDC.IsOk())
        rollDC.SelectObject(wxNullBitmap);
}

const wxColour& Credit::Background() {
    static const wxColour colour(232, 255, 244);
    return colour;
}

void Credit::Prepare(wxWindow* window) {
    // Set even without a window, so Prepare is not called again on every draw; Draw checks the
    // bitmap separately before copying from it.
    prepared = true;
    if (rollDC.IsOk())
        rollDC.SelectObject(wxNullBitmap); // a bitmap cannot be re-created while selected
    if (!window)
        return;
    const wxSize size = window->GetSize();
    const int width = std::max(1, size.x);
    const wxFont normal = PointFont(window->GetFont(), 9, false);

    // Measure in a scratch context first: the roll's height depends on it.
    wxBitmap probe(1, 1);
    wxMemoryDC measure(probe);
    const int h = LineHeight(measure, normal);
    measure.SelectObject(wxNullBitmap);

    // The text fills the top and two panel heights of plain background follow: 100 lines of 15
    // pixels in a 240-pixel panel give 1500 + 480 = 1980 rows. Both minimums keep the bitmap from
    // having a zero side.
    rollBitmap.Create(width, std::max(1, h * lineCount + 2 * std::max(0, size.y)));
    rollDC.SelectObject(rollBitmap);
    rollDC.SetPen(wxPen(Background()));
    rollDC.SetBrush(wxBrush(Background()));
    rollDC.DrawRectangle(0, 0, rollBitmap.GetWidth(), rollBitmap.GetHeight());
    DrawRollLines(width, h, normal, PointFont(window->GetFont(), 9, true));
}

void Credit::DrawRollLines(int width, int lineHeight, const wxFont& normal, const wxFont& bold) {
    rollDC.SetTextForeground(*wxBLACK);
    rollDC.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // lineCount includes the terminating empty string, so the last pass draws nothing visible.
    for (int i = 0; i < lineCount; ++i) {
        const std::string line = kCreditRollLines[i];
        const wxString text = FromUtf8(RollLineText(line));
        rollDC.SetFont(normal);
        // Headings are measured in the normal weight on purpose: the offset
        // makes up for the bold type being wider.
        const int textWidth = rollDC.GetTextExtent(text).x;
        if (!IsNameLine(line))
            rollDC.SetFont(bold);
        rollDC.DrawText(text, RollLineX(width, textWidth, RollLineOffset(line)), i * lineHeight);
    }
}

void Credit::Draw(wxDC& target, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    wxBitmap frame(width, height);
    wxMemoryDC dc(frame);
    const int d = LineHeight(dc, PointFont(target.GetFont(), 9, false));
    // Worked out on every draw, since it depends on the target's font and the current height.
    wrapLimit = CreditWrapLimit(d, lineCount, height);

    // Outside the frame rectangle (row 0) stays as the window would show it.
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(Background()));
    dc.DrawRectangle(0, 1, width, height - 1);
    DrawHeader(dc, width, d, target.GetFont());

    if (prepared && rollBitmap.IsOk()) {
        const RollCopy copy =
            RollWindow(position, width, height, rollBitmap.GetWidth(), rollBitmap.GetHeight());
        // Copying starts at column 1 on both sides, which leaves the frame's left border standing.
        if (copy.visible)
            dc.Blit(1, copy.destY, copy.width, copy.height, &rollDC, 1, copy.sourceY);
    }

    // The bitmap is released from its context before it is drawn from.
    dc.SelectObject(wxNullBitmap);
    target.DrawBitmap(frame, 0, 0, false);
}

// Title, release and rights above the separator.
void Credit::DrawHeader(wxDC& dc, int width, int lineHeight, const wxFont& base) {
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(PointFont(base, 10, true));
    dc.DrawText(FromUtf8(kCreditHeader[0]), 10, 6);
    dc.SetFont(PointFont(base, 9, false));
    dc.DrawText(FromUtf8(kCreditHeader[1]), 6, lineHeight + 6);
    // With 15-pixel lines the second text starts at 21 and this one at 33, ending at 48, above the
    // fixed separator at 55.
    dc.DrawText(FromUtf8(kCreditHeader[2]), 6, 2 * lineHeight + 3);
    dc.DrawLine(0, kCreditSeparatorY, width, kCreditSeparatorY);
}

} // namespace varnel
