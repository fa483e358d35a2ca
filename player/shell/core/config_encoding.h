#pragma once
// The settings file's text encoding: files of older versions (code page 936 without a byte-order mark) and
// files an editor saved in another encoding are turned into UTF-16LE at start-up.

#include <string>

// 0 the file can't be read or has fewer than 3 bytes; 1 no byte-order mark; 2 UTF-16LE; 3 UTF-16BE;
// 4 UTF-8 with its byte-order mark.
int DetectFileEncoding(const std::wstring& path);

// Rewrites a file that is not UTF-16LE with its byte-order mark (UTF-16BE, UTF-16 without the mark, UTF-8,
// code page 936: zv::DecodeIniBytes) into UTF-16LE with the mark and CR LF line ends, atomically; a file
// without any section line gets "[CONFIG]" first, so its keys land in that section. When the text could not
// hold all of the file's bytes, the file as it was is kept as path + ".bad" first. 1 when the file needs no
// conversion (also when it is missing) or was converted; 0 when it failed (the file then stays as it was).
int ConvertConfigToUnicode(const std::wstring& path);
