#pragma once
// Fields of text: splitting it and reading numbers from it.

#include <string>
#include <vector>

// Splits text at each occurrence of separator; empty fields stay ("a;;b" gives "a", "", "b"), an empty text
// gives one empty field, and an empty separator gives the whole text as one field.
std::vector<std::wstring> SplitWString(std::wstring text, std::wstring separator);
// The text's leading decimal integer: 0 when it is no number; values beyond the range of int are held at its
// ends.
int WStringToInt(const std::wstring& text);
// As SplitWString, each field read by WStringToInt.
std::vector<int> SplitWStringToInt(std::wstring text, std::wstring separator);
