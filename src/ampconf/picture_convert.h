// Turning picture files into the record's picture slots.
//
// Files are decoded (BMP, GIF, JPEG, PNG) at their own size; each slot keeps
// its top-left part, the accent a scaled sampling. A file that is missing and
// one that exists but is refused or cannot be decoded are treated alike: the
// sizes become 0 and the slot's area black. Every writer clips to its slot,
// whatever size the file or the record claims.
//
// Refused and undecodable files, and files decoded past damage, are told to
// the caller through an optional PictureReport, one warning per slot. Files
// are decoded through PictureCache::Shared(), so an unchanged file is decoded
// once however often it is converted.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampconf/picture_decoder.h"
#include "ampconf/picture_report.h"
#include "common/colour.h"

#include <string>
#include <vector>

namespace varnel {

// Resolves the stored path (see picture_path.h) and decodes the whole
// picture. False, with an empty picture, when the file is missing, refused
// or cannot be decoded; the last two also add a warning to the report.
bool DecodePicture(const std::string& storedPath, DecodedPicture& out,
                   PictureReport* report = nullptr);

// File extension for a suffix index: 0 ".bmp", 1 ".gif", 2 ".jpg", 3 ".png";
// anything else counts as ".bmp", like an empty extension choice.
const char* PictureSuffix(int suffixIndex);

// "<directory>\S0.jpg" and the like: prefix "S" or "L", then "0" to "9", "-",
// "db" or "infinity". Kept in the record's backslash form.
std::string GlyphFileName(const std::string& directory, int glyph, bool large, int suffixIndex);

// "<directory>\44.1.jpg" and the like, for icon slots 0 to 14; empty for others.
std::string IconFileName(const std::string& directory, int slot, int suffixIndex);

// Scales an accent picture's size to fit 24 x 24 keeping its proportions, by
// integer arithmetic (48 x 32 gives 24 x 16; 100 x 1 gives 24 x 0).
void FitAccentSize(int& width, int& height);

// Background: the full 160 x 128 from the picture's top-left, white beyond a
// smaller picture; black when the file is missing or undecodable. Writes at
// most the slot's size.
bool LoadBackground(const std::string& storedPath, PictureSlot& slot,
                    PictureReport* report = nullptr);

// The background of kSourceStartup, kSourceOperation or kSourceChange from
// the record's file name. Where a definition file filled the slot under that
// same name and the file cannot be read, the slot keeps what it holds.
bool LoadBackground(AmpSettingRecord& record, int source, PictureReport* report = nullptr);

// Accent: scaled to fit 24 x 24 (nearest dot). A missing or undecodable file
// sets the size to 0 x 0 and leaves the slot as it was.
bool LoadAccent(AmpSettingRecord& record, const std::string& storedPath,
                PictureReport* report = nullptr);

// Glyph 0 to 12, small (at most 36 x 24) or large (at most 64 x 64).
bool LoadGlyph(AmpSettingRecord& record, int glyph, bool large, const std::string& storedPath,
               PictureReport* report = nullptr);

// All 26 glyphs from record.fontDirectory with the given suffix index (the
// font page passes what its extension choice shows, which may still differ
// from record.fontSuffix while it loads).
void LoadGlyphs(AmpSettingRecord& record, int suffixIndex, PictureReport* report = nullptr);

// Meter bar 0 (horizontal, from colour 0) or 1 (vertical, from colour 5120):
// at most 160 x 32 when wider than high or square, else at most 32 x 160.
bool LoadMeterBar(AmpSettingRecord& record, int bar, const std::string& storedPath,
                  PictureReport* report = nullptr);

// Icon slot 0 to 19 (20 or more: nothing happens), at most 64 x 24. A missing
// file gives size 0 x 0 and all 64 x 24 dots of the slot black.
bool LoadIcon(AmpSettingRecord& record, int slot, const std::string& storedPath,
              PictureReport* report = nullptr);

// Icons 0 to 14 from record.indicatorDirectory with record.indicatorSuffix.
void LoadIcons(AmpSettingRecord& record, PictureReport* report = nullptr);

// The accent, glyph, meter bar and icon conversions below keep a picture that
// a definition file filled under the same file name when that file cannot be
// read (see AmpSettingRecord::loadedFromDefinition); otherwise they behave as
// described.

// Converts every picture the record names: the three backgrounds, the accent,
// all glyphs (fontSuffix), both meter bars and the 15 icons. Used after the
// defaults are applied so the record holds what the editor would show.
void ConvertAllPictures(AmpSettingRecord& record, PictureReport* report = nullptr);

// The file name the record gives a picture source (kSourceStartup ...).
std::string PictureSourceName(const AmpSettingRecord& record, int source);

// Notes that a definition file filled the dots of `count` sources from
// `firstSource`, under the file names the record now gives them.
void MarkLoadedFromDefinition(AmpSettingRecord& record, int firstSource, int count);

// The file names of the pictures a definition file filled whose files cannot
// be read: conversion keeps these pictures as the file had them.
std::vector<std::string> KeptWithoutSource(const AmpSettingRecord& record);

} // namespace varnel
