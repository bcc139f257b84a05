// Save, load and image build of a record with every picture slot filled,
// printed as median times against their goals.

#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"

#include "record_fixtures.h"
#include "scratch_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace varnel;

namespace {

// Both values are in milliseconds. Measure fills them by position, so the order of the fields
// matters.
struct Figure {
    double medianMs;
    double worstMs;
};

// Calls work runs + 1 times, since the first call is not timed. runs must be at least 1: with no
// samples there is no element to index or take from the back.
Figure Measure(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    work(); // warm the caches and the allocator
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // Sorted ascending, so the last is the slowest. For 30 runs the median is ms[15], the upper of
    // the two middle samples, not their mean.
    return {ms[ms.size() / 2], ms.back()};
}

// The verdict compares the median alone; a slow worst run still prints "ok".
void Print(const char* what, const Figure& f, double goalMs) {
    std::printf("%-34s median %8.3f ms  worst %8.3f ms  goal %5.1f ms  %s\n", what, f.medianMs,
                f.worstMs, goalMs, f.medianMs <= goalMs ? "ok" : "OVER");
}

} // namespace

int main() {
    auto record = std::make_unique<AmpSettingRecord>();
    test::ChangeEveryField(*record);
    test::FillEveryPicture(*record, 1);
    // Largest pictures, so the image build writes as many dots as it can.
    for (GlyphSize& g : record->glyphSizes)
        g = {36, 24, 64, 64};
    for (IconSize& s : record->iconSizes)
        s = {64, 24};

    test::ScratchDir dir;
    const std::string path = dir.File("varnelamp.cnf");
    const int runs = 30;

    Print("SaveDefinition (incl. fsync)",
          Measure(runs,
                  [&] {
                      // A failed save is reported but its time still counts among the samples.
                      if (!SaveDefinition(*record, path).Ok())
                          std::printf("save failed\n");
                  }),
          30.0);
    Print("  of which FormatDefinition", Measure(runs, [&] { (void)FormatDefinition(*record); }),
          30.0);

    // Loads the file the saves above left at path, so this must follow them. One target serves
    // every run.
    auto target = std::make_unique<AmpSettingRecord>();
    Print("LoadDefinition",
          Measure(runs,
                  [&] {
                      if (!LoadDefinition(*target, path).Ok())
                          std::printf("load failed\n");
                  }),
          30.0);

    // Constructed outside the timed work, so the figure covers BuildImage alone.
    auto image = std::make_unique<AmpDownData>(*record);
    Print("BuildImage", Measure(runs, [&] { image->BuildImage(); }), 5.0);
    std::printf("image needs %u bytes, file is %zu characters\n",
                static_cast<unsigned>(image->imageEnd), FormatDefinition(*record).size());
    // Zero even after an "OVER" or a failed save or load; only the printed text tells.
    return 0;
}
