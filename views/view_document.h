#pragma once
// What the view controllers and row-data managers ask of the project document. The document
// lives above this folder and implements the interface.

#include <string>

#include "framework/kernel/kernel.h"

class CZRBroadcaster;
class CZRStateUndoManager;
class CQPTaskDataManager;
class CQPProjectDataManager;
class CQPResourceDataManager;
class CQPFontDataManager;
class CQPPrintingProperties;

class IQPViewDocument {
public:
    virtual ~IQPViewDocument() = default;

    virtual CZRKernel<ql_ClassID>* GetKernel() const = 0;
    virtual CZRStateUndoManager* GetStateUndoManager() const = 0;
    // The controllers hear the document's notifications here.
    virtual CZRBroadcaster* GetViewBroadcaster() = 0;
    // Set while a view prints; view commands are unavailable then.
    virtual bool IsPrinting() const = 0;
    virtual void SetPrinting(bool printing) = 0;

    // Sections 240, 300 and 270, and the view fonts; null before the document is built.
    virtual CQPTaskDataManager* GetTaskDataManager() const = 0;
    virtual CQPProjectDataManager* GetProjectDataManager() const = 0;
    virtual CQPResourceDataManager* GetResourceDataManager() const = 0;
    virtual CQPFontDataManager* GetFontDataManager() const = 0;

    // Section 150, the page setup the views print with; null when the document has none.
    virtual CQPPrintingProperties* GetPrintingProperties() { return nullptr; }
    // The document's title as printed for "&v": the window title without its extension.
    virtual std::u16string GetPrintTitle() const { return {}; }
};
