// Fuzz target: a skin file is outside data. The bytes are a skin file in a folder of small skins that
// include each other (c.xml includes the file back): its tree either loads without any Include left and
// within the nesting and include limits, or fails with a reason.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/skin/skin_xml.h"

namespace {

using zv::skin::SkinElement;

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// The depth of the tree; aborts on an Include left in it.
size_t Depth(const SkinElement& element) {
    if (element.name == L"Include") std::abort();
    size_t deepest = 0;
    for (const auto& child : element.children) deepest = std::max(deepest, Depth(*child));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/zv_skin_fuzz_%1").arg(::getpid());
        QDir().mkpath(path);
        Write(path + "/a.xml", "<VerticalLayout><Include source=\"b.xml\"/><Label/></VerticalLayout>");
        Write(path + "/b.xml", "<Window size=\"10,10\"><HorizontalLayout/></Window>");
        Write(path + "/c.xml", "<VerticalLayout><Include source=\"self.xml\"/></VerticalLayout>");
        return path;
    }();
    const zv::skin::SkinResolver resolve = [](const std::wstring& name) {
        const QString path = folder + "/" + QString::fromStdWString(name);
        return QFile::exists(path) ? path : QString();
    };
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Write(folder + "/self.xml", bytes);

    constexpr size_t kMostDepth = zv::skin::kMaxSkinNesting * (zv::skin::kMaxIncludeDepth + 2);
    for (const std::wstring& skin : {std::wstring(L"self.xml"), QString::fromUtf8(bytes).toStdWString()}) {
        std::string error;
        const std::unique_ptr<SkinElement> tree = zv::skin::LoadSkinTree(skin, resolve, &error);
        if (tree ? (Depth(*tree) > kMostDepth || !error.empty()) : error.empty()) std::abort();
    }
    return 0;
}
