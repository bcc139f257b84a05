// Records with known contents, and field-by-field comparison that names what differs.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <string>
#include <vector>

namespace varnel::test {

// Gives every field a value unlike its default that the definition file can
// still carry (H1 fields 0-15, H2 fields 0-255, sizes within their slots):
// negative gains and limits, every hardware flag flipped, glyph sizes set.
void ChangeEveryField(AmpSettingRecord& record);

// Fills every dot of every slot with a set colour derived from seed and the
// dot's index, so that a shifted or swapped slot shows up.
void FillEveryPicture(AmpSettingRecord& record, int seed);

// A few dots in every slot (its first, second, middle and last) in colours
// whose digits include letters, and one unset dot that still carries colour
// values (it must be written as black). Cheap to keep as a saved file.
void MarkEveryPicture(AmpSettingRecord& record);

// Every picture filled (FillEveryPicture with `seed`) but only the three
// backgrounds kept in the image: 512 + 3 x 40960 bytes, 964 blocks.
void KeepOnlyBackgrounds(AmpSettingRecord& record, int seed);

// The non-default record of the reference files under tests/data:
// ChangeEveryField, MarkEveryPicture, and three values too wide for the file
// (operationItems[0].x 300, startupTime -1, accentPoints[3].enabled 11).
void MakeReferenceRecord(AmpSettingRecord& record);

// The bytes of a reference file under tests/data; an empty string (and a
// failed test) when it cannot be found.
std::string ReadReferenceFile(const std::string& name);

// Empty when a and b are equal, else where they first differ with a little
// of each around it: for texts too long to print whole.
std::string FirstDifference(const std::string& a, const std::string& b);

// Names of the fields the definition file carries whose values differ.
std::vector<std::string> DifferingSavedFields(const AmpSettingRecord& a, const AmpSettingRecord& b);
// The same for the fields the file does not carry (modified, the remote keys' codes).
std::vector<std::string> DifferingUnsavedFields(const AmpSettingRecord& a,
                                                const AmpSettingRecord& b);
// Slot names with the first differing dot, comparing what is drawn (an unset
// dot equals a black one).
std::vector<std::string> DifferingPictures(const AmpSettingRecord& a, const AmpSettingRecord& b);

std::string Join(const std::vector<std::string>& names);

} // namespace varnel::test
