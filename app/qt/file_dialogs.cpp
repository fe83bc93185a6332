/*
 * Shows Qt's file dialogs and converts their input and results between UTF-16 strings and Qt's
 * types. A filter string is split into pairs by NameFiltersOf, turned into a QStringList by
 * QtFilters and handed to the dialog. A cancelled save gives no value, and a cancelled open gives
 * an empty list.
 */
#include "app/qt/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace hmp::app_qt {
namespace {

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

QStringList QtFilters(const std::u16string& filter) {
    QStringList filters;
    for (const std::u16string& name : NameFiltersOf(filter)) {
        filters << ToQString(name);
    }
    return filters;
}

}  // namespace

// "Plan (*.p)|*.p|All|*.*" splits into four parts and gives "Plan (*.p)" and "All (*.*)": the
// first name already has a parenthesis, the second gets its patterns added.
std::vector<std::u16string> NameFiltersOf(const std::u16string& filter) {
    // Pairs of a shown name and its patterns; the name already lists the patterns.
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t bar = filter.find(u'|', start);
        const size_t end = bar == std::u16string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        // Stepping past the bar keeps empty parts in the middle, so names stay at even positions
        // and patterns at odd ones.
        start = end + 1;
    }
    std::vector<std::u16string> names;
    for (size_t i = 0; i < parts.size(); i += 2) {
        // A closing double bar, as in "X|*.x||", leaves an empty third part, which is skipped here
        // and makes no filter.
        if (parts[i].empty()) {
            continue;
        }
        std::u16string name = parts[i];
        // A name without its patterns shows them, so Qt can take them from it.
        if (name.find(u'(') == std::u16string::npos && i + 1 < parts.size()) {
            name += u" (" + parts[i + 1] + u")";
        }
        names.push_back(name);
    }
    return names;
}

}  // namespace hmp::app_qt

std::optional<std::u16string> CQPQtFileDialogs::AskSavePath(const SaveRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(hmp::app_qt::QtFilters(request.filter));
    // Qt adds this suffix only when the name entered has none.
    dialog.setDefaultSuffix(hmp::app_qt::ToQString(request.default_extension));
    dialog.selectFile(hmp::app_qt::ToQString(request.proposed_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return hmp::app_qt::FromQString(dialog.selectedFiles().front());
}

std::vector<std::u16string> CQPQtFileDialogs::AskOpenPaths(const std::u16string& filter) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFiles allows several files to be picked, and each of them becomes one path in the
    // result.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(hmp::app_qt::QtFilters(filter));
    std::vector<std::u16string> paths;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& path : dialog.selectedFiles()) {
            paths.push_back(hmp::app_qt::FromQString(path));
        }
    }
    return paths;
}
