#pragma once
// The document's file dialogs on Qt: a save dialog that adds its default suffix and asks before
// replacing a file, and an open dialog for several existing files.

#include <string>
#include <vector>

#include "app/halvermoore_project_doc.h"

class QWidget;

namespace hmp::app_qt {

// "Name (*.ext)|*.ext|..." as Qt's name filters ("Name (*.ext)"), in order.
std::vector<std::u16string> NameFiltersOf(const std::u16string& filter);

}  // namespace hmp::app_qt

class CQPQtFileDialogs : public IQPFileDialogs {
public:
    // The dialogs are modal to the parent (not owned; may be null).
    explicit CQPQtFileDialogs(QWidget* parent) : parent_(parent) {}

    std::optional<std::u16string> AskSavePath(const SaveRequest& request) override;
    std::vector<std::u16string> AskOpenPaths(const std::u16string& filter) override;

private:
    QWidget* parent_;
};
