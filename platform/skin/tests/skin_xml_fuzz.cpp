// Fuzz target: a skin file is outside data. The bytes are a skin file in a folder of small skins that
// include each other (c.xml includes the file back): its tree either loads without any Include left and
// within the nesting and include limits, or fails with a reason.
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/skin/skin_xml.h"
#include "platform/skin/tests/skin_fuzz_folder.h"

namespace {

using zv::skin::SkinElement;

// The depth of the tree; aborts on an Include left in it.
size_t Depth(const SkinElement& element) {
    if (element.name == L"Include") std::abort();
    size_t deepest = 0;
    for (const auto& child : element.children) deepest = std::max(deepest, Depth(*child));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zv::skin::SkinResolver resolve = [](const std::wstring& name) {
        const QString path = zv::skin::test::SkinFuzzFolder() + "/" + QString::fromStdWString(name);
        return QFile::exists(path) ? path : QString();
    };
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    zv::skin::test::WriteFuzzedSkin(bytes);

    constexpr size_t kMostDepth = zv::skin::kMaxSkinNesting * (zv::skin::kMaxIncludeDepth + 2);
    for (const std::wstring& skin : {std::wstring(L"self.xml"), QString::fromUtf8(bytes).toStdWString()}) {
        std::string error;
        const std::unique_ptr<SkinElement> tree = zv::skin::LoadSkinTree(skin, resolve, &error);
        if (tree ? (Depth(*tree) > kMostDepth || !error.empty()) : error.empty()) std::abort();
    }
    return 0;
}
