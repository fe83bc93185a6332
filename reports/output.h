#pragma once
// The report writer interface: the store walks its document tree and calls a writer in document
// order (open, begin and end of the document, tables, rows, cells and texts, close).

#include <cstdint>
#include <string>

class IQLRRoot;
class IQLRTable;
class IQLRTableRow;
class IQLRTableCell;
class IQLRText;

class IQLROutput {
public:
    virtual ~IQLROutput() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void BeginDocument(IQLRRoot* root) = 0;
    virtual void BeginTable(IQLRTable* table) = 0;
    virtual void BeginRow(IQLRTableRow* row) = 0;
    virtual void BeginCell(IQLRTableCell* cell) = 0;
    virtual void BeginText(IQLRText* text) = 0;
    virtual void EndDocument(IQLRRoot* root) = 0;
    virtual void EndTable(IQLRTable* table) = 0;
    virtual void EndRow(IQLRTableRow* row) = 0;
    virtual void EndCell(IQLRTableCell* cell) = 0;
    virtual void EndText(IQLRText* text) = 0;
    // The report path without its extension; each writer adds its own.
    virtual void SetPath(std::u16string path) = 0;
    virtual std::u16string GetPath() const = 0;
    // Hand the written file to the desktop to open or print; the launcher's result code.
    virtual int32_t Show() = 0;
    virtual int32_t Print() = 0;
    // True when the last export could not create or completely write its file.
    virtual bool WriteFailed() const { return false; }
};
