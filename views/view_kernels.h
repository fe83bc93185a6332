#pragma once
// Small pieces the Gantt controller and the sheet controllers share: the order of model objects
// in their maps, the grid update bracket, the font size steps of the font commands, and the
// renumbering that makes a freshly built grid kernel store like a reopened one.

#include <array>
#include <cstdint>
#include <string>

#include "framework/kernel/kernel_object.h"
#include "views/inplace_editor_table.h"

class CZRGridControl;
class CZRObjectManager_RTTIObject;

namespace hmp::views {

// Orders model objects by object id (the address breaks ties), so every walk over a map of
// them comes out the same on every run.
struct ByObjectId {
    bool operator()(const IZRObject* a, const IZRObject* b) const;
};

// The sizes the Increase and Decrease Font Size commands step through.
inline constexpr std::array<int32_t, 15> kGridFontSizes = {8,  9,  10, 11, 12, 14, 16, 18,
                                                           20, 22, 24, 26, 28, 36, 48};

// The position of the size (truncated) in the table, or `current` when it is not there.
int32_t FontSizeIndexOf(double size, int32_t current);

// One grid update bracket, closed on every path; a null grid is left alone.
class GridBracket {
public:
    explicit GridBracket(CZRGridControl* grid);
    ~GridBracket() { Close(); }
    void Close();
    GridBracket(const GridBracket&) = delete;
    GridBracket& operator=(const GridBracket&) = delete;

private:
    CZRGridControl* grid_;
};

// Column `index` of the grid gets the width and caption; a missing column is added.
void SetGridColumn(CZRGridControl* grid, int32_t index, int32_t width,
                   const std::u16string& caption);
// The columns take their in-place editors, and the header row's cells are centred.
void AttachColumnEditors(CZRGridControl* grid, const InplaceEditorMap& editors);

// A kernel just built holds what its set-up made under the ids after its managers; a kernel
// read from a file holds the stored objects under the ids after those. Reading a new kernel's
// own objects back into it numbers them as a reopened document does, so that a document opened
// and saved again gives the same bytes.
void RenumberObjects(CZRObjectManager_RTTIObject& objects);

}  // namespace hmp::views
