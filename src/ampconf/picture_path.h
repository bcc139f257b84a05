// Finding the picture files the record names.
//
// The record keeps every picture path in the form it was given: the defaults
// and definition files written on Windows use backslashes and may differ in
// case from the files on disk. Paths are only turned into real file names here,
// at the moment a file is opened.
#pragma once

#include <string>
#include <vector>

namespace varnel {

// Backslashes become '/'; nothing else changes. Also the form a window shows
// a stored path in: "image\pc\Main.bmp" reads "image/pc/Main.bmp" (which no
// Japanese font draws with yen signs).
std::string NativeSeparators(const std::string& stored);

// What a window stores back for the path it shows, `shown`, in the form the
// path it replaces, `storedBefore`, had: a relative path goes back with
// backslashes when the stored one was written with them (and without '/'),
// so a definition file keeps its form. An absolute path, one replacing a path
// in '/' form or an empty one is stored as shown.
std::string StoredPicturePath(const std::string& shown, const std::string& storedBefore);

// The folders a relative picture path is tried against, in order: the working
// directory, the installed picture folder (<executable dir>/../<data subdir>)
// and the source tree. Folders that cannot be determined are left out.
std::vector<std::string> PictureSearchRoots();

// Resolves a stored path against the given roots (an absolute path ignores
// them). Each path component that does not exist under its exact name is
// matched without regard to case. Returns the existing file or directory, or
// an empty string when there is none.
std::string ResolvePicturePathIn(const std::string& stored, const std::vector<std::string>& roots);

// ResolvePicturePathIn with PictureSearchRoots().
std::string ResolvePicturePath(const std::string& stored);

// True for names ending in .bmp, .gif, .jpg, .jpeg or .png, in any case.
bool IsPictureFileName(const std::string& name);

// The picture files (by IsPictureFileName) directly inside a stored directory
// path, names only, sorted; empty when the directory cannot be found.
std::vector<std::string> ListPictureFiles(const std::string& storedDirectory);

} // namespace varnel
