#pragma once
// The skin fuzz targets' folder: small skins that include each other (c.xml includes the fuzzed self.xml
// back), made once per process in the run's temporary folder.

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdlib>

namespace zv::skin::test {

inline void WriteFuzzFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

inline const QString& SkinFuzzFolder() {
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/zv_skin_fuzz_%1").arg(::getpid());
        QDir().mkpath(path);
        WriteFuzzFile(path + "/a.xml",
                      "<VerticalLayout><Include source=\"b.xml\"/><Label/></VerticalLayout>");
        WriteFuzzFile(path + "/b.xml", "<Window size=\"10,10\"><HorizontalLayout/></Window>");
        WriteFuzzFile(path + "/c.xml", "<VerticalLayout><Include source=\"self.xml\"/></VerticalLayout>");
        return path;
    }();
    return folder;
}

// Writes the fuzzed skin as self.xml in the folder.
inline void WriteFuzzedSkin(const QByteArray& bytes) {
    WriteFuzzFile(SkinFuzzFolder() + "/self.xml", bytes);
}

}  // namespace zv::skin::test
