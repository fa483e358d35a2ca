#pragma once

#include <string>
#include <vector>

// Splits text at each occurrence of separator; empty fields stay ("a;;b" gives "a", "", "b"), an empty text
// gives one empty field, and an empty separator gives the whole text as one field.
std::vector<std::wstring> SplitWString(std::wstring text, std::wstring separator);
// As SplitWString, each field read as a decimal integer (a field that is not a number gives 0; values beyond
// the range of int are held at its ends).
std::vector<int> SplitWStringToInt(std::wstring text, std::wstring separator);
