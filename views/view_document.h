#pragma once
// What the view controllers and row-data managers ask of the project document. The document
// lives above this folder and implements the interface.

#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/notification.h"

class CZRBroadcaster;
class CZRStateUndoManager;
class CQPTaskDataManager;
class CQPProjectDataManager;
class CQPResourceDataManager;
class CQPFontDataManager;
class CQPPrintingProperties;
class CZRFilterManager;
class IQLDialogRegistry;
class IQLFormatManager;

// What the document tells its views; code 0: the workspace properties were confirmed (the
// currency and the other formats may have changed).
class CQPNotificationDocumentMessage : public CZRNotificationMessage {
public:
    static constexpr int32_t kWorkspaceChanged = 0;

    using CZRNotificationMessage::CZRNotificationMessage;
    const ClassID* GetTypeDescriptor() const override;
};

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
    // The document's cost, duration and date formats; null shows plain numbers.
    virtual IQLFormatManager* GetViewFormats() const { return nullptr; }
    // The application's filters; null when there are none to apply.
    virtual CZRFilterManager* GetFilterManager() const { return nullptr; }
    // The dialogs and panes of the application; null in headless runs.
    virtual IQLDialogRegistry* GetDialogRegistry() const { return nullptr; }
    // A view's edit changed the document.
    virtual void SetDocumentModified() {}
};
