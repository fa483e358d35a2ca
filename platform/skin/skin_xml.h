#pragma once
// Skin files as element trees, before any control is built: XML read with limits, and the Include elements
// replaced by the roots of the files they name. Skins are outside data (a user may edit them), so the depth
// of elements and of includes is bounded and an include of a file already being included is refused.
// Needs the toolkit's core only.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::skin {

inline constexpr size_t kMaxSkinNesting = 256;  // elements inside each other in one file
inline constexpr size_t kMaxIncludeDepth = 8;   // files including each other

struct SkinElement {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<std::unique_ptr<SkinElement>> children;

    const std::wstring* Attribute(const wchar_t* key) const;
};

// The tree of XML text; null with *error ("<source>:<line>: <reason>") when the text is not well-formed,
// holds no element or nests elements deeper than kMaxSkinNesting.
std::unique_ptr<SkinElement> ParseSkinXml(const QByteArray& data, const QString& source, std::string* error);

// A skin file's path for a name as skins write it (relative to the skin folder, any case); empty when none.
using SkinResolver = std::function<QString(const std::wstring& name)>;

// The tree of a skin file (a name resolve finds) or of XML text starting with '<', with every Include
// element whose file loads replaced by that file's root, and an Include that names no file, or a file that
// does not open, left out. Null with *error when the text or an included file does not parse, when includes
// go deeper than kMaxIncludeDepth, or when a file includes itself, directly or through others.
std::unique_ptr<SkinElement> LoadSkinTree(const std::wstring& xml, const SkinResolver& resolve,
                                          std::string* error);

}  // namespace zv::skin
