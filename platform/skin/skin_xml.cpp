/*
 * Turns skin XML, given as text or as a file name, into a tree of SkinElement with its Include
 * elements replaced by the trees of the files they name. LoadSkinTree picks the kind of input and
 * starts a TreeLoader, which parses a document and then walks its children. Each Include leads
 * back into LoadFile, so loading and expanding recurse into each other. The loader's file chain
 * and failure flag are shared by all levels, and a failure anywhere gives up the whole tree.
 */
#include "platform/skin/skin_xml.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>

namespace zv::skin {
namespace {

std::string Located(const QString& source, qint64 line, const std::string& reason) {
    return source.toStdString() + ":" + std::to_string(line) + ": " + reason;
}

class TreeLoader {
public:
    // Keeps a reference to resolve, which must outlive the loader. The error pointer is written
    // without a check and must not be null.
    TreeLoader(const SkinResolver& resolve, std::string* error) : resolve_(resolve), error_(error) {}

    std::unique_ptr<SkinElement> LoadText(const std::wstring& text) {
        return Expand(ParseSkinXml(QString::fromStdWString(text).toUtf8(), QStringLiteral("<text>"), error_));
    }

    // A file's tree with its includes expanded; null when it does not open, and null with Failed() when it,
    // or a file it includes, fails.
    std::unique_ptr<SkinElement> LoadFile(const QString& path, const QString& from) {
        // The canonical path has links and ".." resolved, so a file that includes itself under
        // another spelling is still recognised.
        const QString file = QFileInfo(path).canonicalFilePath();
        if (std::find(chain_.begin(), chain_.end(), file) != chain_.end()) {
            return Fail(from.toStdString() + ": includes " + path.toStdString() +
                        ", which is being included");
        }
        // The chain holds the files still open above this one, so the outermost file arrives with
        // 0 and its nth nested include with n. The limit itself is allowed, one more fails.
        if (chain_.size() > kMaxIncludeDepth) {
            return Fail(from.toStdString() + ": includes nested deeper than " +
                        std::to_string(kMaxIncludeDepth));
        }
        // Regular files only: a pipe in a skin file's place would never end the read.
        QFile input(path);
        if (!QFileInfo(path).isFile() || !input.open(QIODevice::ReadOnly)) return nullptr;
        // The file is on the chain only while its own includes are expanded. Taking it off
        // afterwards lets two sibling elements include the same file without being mistaken for a
        // cycle.
        chain_.push_back(file);
        std::unique_ptr<SkinElement> tree = Expand(ParseSkinXml(input.readAll(), path, error_));
        chain_.pop_back();
        return tree;
    }

    bool Failed() const { return failed_; }

private:
    std::unique_ptr<SkinElement> Fail(std::string reason) {
        *error_ = std::move(reason);
        failed_ = true;
        return nullptr;
    }

    std::unique_ptr<SkinElement> Expand(std::unique_ptr<SkinElement> tree) {
        if (!tree) {
            // The parser has already written the reason, so only the flag is set here.
            failed_ = true;
            return nullptr;
        }
        if (!ExpandChildren(*tree)) return nullptr;
        return tree;
    }

    bool ExpandChildren(SkinElement& element) {
        auto& children = element.children;
        for (auto child = children.begin(); child != children.end();) {
            if ((*child)->name != L"Include") {
                if (!ExpandChildren(**child)) return false;
                ++child;
                continue;
            }
            const std::wstring* source = (*child)->Attribute(L"source");
            const QString path = source ? resolve_(*source) : QString();
            std::unique_ptr<SkinElement> included =
                path.isEmpty() ? nullptr
                               : LoadFile(path, chain_.empty() ? QStringLiteral("<text>") : chain_.back());
            // Tested before the result, because null alone may also mean a file that could not be
            // opened. Such an include, like one that does not resolve, is dropped without an
            // error.
            if (failed_) return false;
            if (included) {
                *child = std::move(included);
                // The included tree was expanded by LoadFile, so the walk steps over it. The erase
                // below returns the next child, so that branch must not advance.
                ++child;
            } else {
                child = children.erase(child);
            }
        }
        return true;
    }

    const SkinResolver& resolve_;
    std::string* error_;
    std::vector<QString> chain_;  // the files being loaded, outermost first
    bool failed_ = false;
};

}  // namespace

// The result points into this element and is valid only while its attributes stay unchanged. Keys
// are compared with case.
const std::wstring* SkinElement::Attribute(const wchar_t* key) const {
    for (const auto& [name, value] : attributes) {
        if (name == key) return &value;
    }
    return nullptr;
}

std::unique_ptr<SkinElement> ParseSkinXml(const QByteArray& data, const QString& source, std::string* error) {
    QXmlStreamReader reader(data);
    std::unique_ptr<SkinElement> root;
    // The elements still open, outermost first; the last one receives new children. The plain
    // pointers stay valid when a children vector grows, because the elements themselves live on
    // the heap.
    std::vector<SkinElement*> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Depth is bounded because later walks such as ExpandChildren recurse once per level.
            if (stack.size() == kMaxSkinNesting) {
                *error = Located(source, reader.lineNumber(),
                                 "elements nested deeper than " + std::to_string(kMaxSkinNesting));
                return nullptr;
            }
            auto element = std::make_unique<SkinElement>();
            element->name = reader.name().toString().toStdWString();
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                element->attributes.emplace_back(a.name().toString().toStdWString(),
                                                 a.value().toString().toStdWString());
            }
            SkinElement* raw = element.get();
            if (stack.empty()) {
                root = std::move(element);
            } else {
                stack.back()->children.push_back(std::move(element));
            }
            stack.push_back(raw);
        } else if (reader.isEndElement()) {
            // The reader reports an end only for an element it has started, so the stack is not
            // empty here.
            stack.pop_back();
        }
    }
    // Input that breaks off halfway ends the loop with an error, and the part of the tree built so
    // far is discarded.
    if (reader.hasError()) {
        *error = Located(source, reader.lineNumber(), reader.errorString().toStdString());
        return nullptr;
    }
    if (!root) *error = Located(source, reader.lineNumber(), "no element");
    return root;
}

std::unique_ptr<SkinElement> LoadSkinTree(const std::wstring& xml, const SkinResolver& resolve,
                                          std::string* error) {
    TreeLoader loader(resolve, error);
    // Leading white space is skipped before the test: "\n<Window>" is parsed as text, while
    // "main.xml" is resolved as a file name.
    const size_t first = xml.find_first_not_of(L" \t\r\n");
    if (first != std::wstring::npos && xml[first] == L'<') return loader.LoadText(xml);
    const QString path = resolve(xml);
    if (path.isEmpty()) {
        *error = QString::fromStdWString(xml).toStdString() + ": no such skin file";
        return nullptr;
    }
    std::unique_ptr<SkinElement> tree = loader.LoadFile(path, QString::fromStdWString(xml));
    // When the loader has failed, the error already names the exact cause and must not be
    // overwritten.
    if (!tree && !loader.Failed()) *error = path.toStdString() + ": can't be read";
    return tree;
}

}  // namespace zv::skin
