#pragma once
// The pictures of the report list (one per group and report picture id) and of the report
// wizard's pages (one per page kind), drawn by our own code.

#include <QPixmap>
#include <QSize>
#include <cstdint>

namespace hmp::dialogs_qt {

// The picture of a report list entry; an unknown id gets a plain report page.
QPixmap ReportPicture(int32_t bitmap_id, QSize size = QSize(185, 140));
// The picture at the left edge of a wizard page: a parameter kind, or the Finish page's kind.
QPixmap ReportWizardPicture(int32_t page_kind, QSize size = QSize(110, 260));

}  // namespace hmp::dialogs_qt
