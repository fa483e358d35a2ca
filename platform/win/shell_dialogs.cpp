/*
 * Runs Qt's file and folder dialogs behind Windows-style arguments. Opening and saving share one
 * set-up, which converts the filter and the default extension; the folder picker has its own. Both
 * end in the same run step, which turns a cancelled dialog or an empty choice into nullopt. The
 * dialogs' language is separate state, a translator installed in the application and exchanged on
 * each change.
 */
#include "platform/win/shell_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

#include "platform/win/window_qt.h"

namespace zv::win {
namespace {

// Strips blanks only, not tabs; a text of nothing but blanks becomes empty.
std::wstring Trim(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// The dialog of our own look on every desktop (the same in tests as for the operator).
std::optional<std::wstring> RunDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Blocks input to the program's other windows too, not just to the owner.
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first().toStdWString();
}

std::optional<std::wstring> RunFileDialog(HWND owner, QFileDialog::AcceptMode mode,
                                          const std::wstring& filter, const std::wstring& defaultExtension,
                                          const std::wstring& initialName) {
    QFileDialog dialog(WidgetFromHandle(owner));
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving must also accept a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const std::wstring filters = FileDialogFilter(filter);
    if (!filters.empty()) dialog.setNameFilters(QString::fromStdWString(filters).split(QStringLiteral(";;")));
    // Without a "|" find gives npos and the whole text is kept. ".csv|.txt" is cut to ".csv", and
    // the next step drops the dot.
    std::wstring suffix = defaultExtension.substr(0, defaultExtension.find(L'|'));
    if (!suffix.empty() && suffix.front() == L'.') suffix.erase(0, 1);
    if (!suffix.empty()) dialog.setDefaultSuffix(QString::fromStdWString(suffix));
    if (!initialName.empty()) dialog.selectFile(QString::fromStdWString(initialName));
    return RunDialog(dialog);
}

}  // namespace

std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title,
                                            const std::wstring& initialFolder) {
    QFileDialog dialog(WidgetFromHandle(owner), QString::fromStdWString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString initial = QString::fromStdWString(initialFolder);
    // A folder that no longer exists is ignored, and the dialog starts where Qt puts it.
    if (!initial.isEmpty() && QFileInfo(initial).isDir()) {
        dialog.setDirectory(initial);
        dialog.selectFile(initial);
    }
    return RunDialog(dialog);
}

std::optional<std::wstring> GetOpenFileName(HWND owner, const std::wstring& filter,
                                            const std::wstring& defaultExtension,
                                            const std::wstring& initialName) {
    return RunFileDialog(owner, QFileDialog::AcceptOpen, filter, defaultExtension, initialName);
}

std::optional<std::wstring> GetSaveFileName(HWND owner, const std::wstring& filter,
                                            const std::wstring& defaultExtension,
                                            const std::wstring& initialName) {
    return RunFileDialog(owner, QFileDialog::AcceptSave, filter, defaultExtension, initialName);
}

// Splits at "|" and joins the parts two by two. The example in the header gives five parts, the
// last one empty and without a partner, and comes out as "krd File (*.krd);;All Files (*.*)".
std::wstring FileDialogFilter(const std::wstring& filter) {
    std::vector<std::wstring> parts;
    for (size_t start = 0; start < filter.size();) {
        size_t end = filter.find(L'|', start);
        if (end == std::wstring::npos) end = filter.size();
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::wstring out;
    // The bound i + 1 leaves out a last part that has no partner.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::wstring name = Trim(parts[i]);
        std::wstring patterns = Trim(parts[i + 1]);
        if (name.empty() && patterns.empty()) break;  // the closing "||"
        // Qt separates patterns by blanks: "*.csv;*.txt" becomes "*.csv *.txt".
        for (wchar_t& c : patterns) {
            if (c == L';') c = L' ';
        }
        // A name without patterns shows all files: "Log||" becomes "Log (*)".
        if (patterns.empty()) patterns = L"*";
        const std::wstring bracketed = L"(" + patterns + L")";
        std::wstring entry = name;
        if (!name.ends_with(bracketed)) entry = (name.empty() ? L"" : name + L" ") + bracketed;
        if (!out.empty()) out += L";;";
        out += entry;
    }
    return out;
}

bool SetDialogLanguage(const std::string& locale) {
    static std::unique_ptr<QTranslator> installed;
    // The old translator goes first, so when the new one fails to load the dialogs are in English,
    // not in the previous language.
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    // Qt's built-in texts are English, so regional names such as "en_GB" need no translator
    // either.
    if (locale.empty() || locale.starts_with("en")) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString("qtbase_" + locale),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // The application does not take ownership; the static keeps the translator alive while it is
    // installed.
    installed = std::move(translator);
    return true;
}

}  // namespace zv::win
