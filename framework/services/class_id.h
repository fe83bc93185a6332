#pragma once
// Class records of the framework's own run-time type system: one static record per class,
// holding the class's name and the records of its direct bases, entered into a registry by
// name during static initialisation. The grid and drawing kernels store classes by these names,
// so the names are part of the document format.

#include <initializer_list>
#include <vector>

struct ClassID {
    const char* name = nullptr;
    std::vector<const ClassID*> bases;  // direct bases, in declaration order

    // True when this record is `other` or reaches it through its bases.
    bool IsDerivedFrom(const ClassID* other) const;
};

// Fills `record` with `name` and the bases up to the first null, and enters it into the
// registry under the name (a later registration replaces the entry; a null name is not entered).
void RegisterTypeDescriptor(ClassID* record, const char* name,
                            std::initializer_list<const ClassID*> bases);

// The record registered under `name`; null for an unknown or null name.
const ClassID* FindTypeDescriptor(const char* name);

// Root of the framework classes.
class RTTIObject {
public:
    virtual ~RTTIObject();
    // The record of the object's class; classes without a record of their own inherit this.
    virtual const ClassID* GetTypeDescriptor() const;
    // True when the object's record is `cls` or derives from it.
    virtual bool IsKindOf(const ClassID* cls) const;
    virtual void Reserved() {}
};

// Every record of the framework, in registration order.
#define HMP_FRAMEWORK_CLASS_RECORDS(X)   \
    X(RTTIObject)                        \
    X(CZRBroadcaster)                    \
    X(CZRListener)                       \
    X(CZRResponder)                      \
    X(CZRNotification)                   \
    X(CZRNotificationMessage)            \
    X(CZRRichTextNotificationMessage)    \
    X(CQPNotificationDocumentMessage)    \
    X(CQPNotificationApplicationMessage) \
    X(CZRFilterNotificationMessage)      \
    X(CZRStateUndoNotification)          \
    X(CZRGridNotificationMessage)        \
    X(CZRDrawKernelNotificationMessage)  \
    X(CZRNotificationDraw)               \
    X(CZRNotificationPrint)              \
    X(CZRNotificationKey)                \
    X(CZRNotificationKeyMove)            \
    X(CZRNotificationMouse)              \
    X(CZRNotificationScroll)             \
    X(CZRNotificationDragNDrop)          \
    X(CZRNotificationViewDelegate)       \
    X(CZRGridControlStyleNotification)   \
    X(CZRDStyleNotification)             \
    X(CZRDInnerMessage)                  \
    X(CZRDInnerMessageAZ)                \
    X(CZRDInnerMessageAZChangeOrigin)    \
    X(CZRDInnerMessageAZChangeSize)      \
    X(CZRDInnerMessageAZChangeAngle)     \
    X(CZRDInnerMessageChangeVisible)     \
    X(CZRDInnerMessageClickZone)         \
    X(CZRDInnerMessageTextZone)          \
    X(CZRDInnerMessageDeleteDrawing)     \
    X(IZRApplicationDelegate)            \
    X(IZRApplication)                    \
    X(CZRApplication)                    \
    X(IZRDocumentDelegate)               \
    X(IZRDocumentController)             \
    X(IZRDocument)                       \
    X(CZRDocument)                       \
    X(CQPDocument)                       \
    X(IZRViewDelegate)                   \
    X(IZRViewController)                 \
    X(IZRView)                           \
    X(CZRView)                           \
    X(CZRArch)                           \
    X(IZRRichTextService)                \
    X(CZRRichTextService)                \
    X(CQLSplitterWnd)                    \
    X(CQPApplicationData)                \
    X(CZRObject_RTTIObject)              \
    X(CZRGridControlObject)              \
    X(CZRGridControlRowContainer)        \
    X(CZRGridControlManager)             \
    X(CZRGridControlCell)                \
    X(CZRGridControlRow)                 \
    X(CZRGridControlColumnHeader)        \
    X(CZRGridControlStyle)               \
    X(CZRGridControlStyleAttrib)         \
    X(CZRGridControlHeaderManager)       \
    X(CZRGridControlHeaderRow)           \
    X(CZRGridControlCustom)              \
    X(CZRGridControlNode)                \
    X(CZRGridControlRoot)                \
    X(CZRGridControl)                    \
    X(CZRGridControlDefaultStyle)        \
    X(CZRGridControlCurrentStyle)        \
    X(CZRGridControlStyleAttribVariant)  \
    X(CZRGridControlStyleAttribColor)    \
    X(CZRGridControlStyleAttribPoint)    \
    X(CZRGridControlStyleAttribSize)     \
    X(CZRGridControlStyleAttribRect)     \
    X(CZRGridControlStyleManager)        \
    X(CZRDObject)                        \
    X(CZRDDrawingStorage)                \
    X(CZRDManager)                       \
    X(CZRDActiveZone)                    \
    X(CZRDStyle)                         \
    X(CZRDStyleAttrib)                   \
    X(CZRDShape)                         \
    X(CZRDLayer)                         \
    X(CZRDHLActiveZone)                  \
    X(CZRDHRActiveZone)                  \
    X(CZRDVTActiveZone)                  \
    X(CZRDVBActiveZone)                  \
    X(CZRDRTActiveZone)                  \
    X(CZRDRBActiveZone)                  \
    X(CZRDLBActiveZone)                  \
    X(CZRDLTActiveZone)                  \
    X(CZRDClicableActiveZone)            \
    X(CZRDTriggerActiveZone)             \
    X(CZRDEditTextActiveZone)            \
    X(CZRDDefaultStyle)                  \
    X(CZRDCurrentStyle)                  \
    X(CZRDStyleAttribVariant)            \
    X(CZRDStyleAttribColor)              \
    X(CZRDStyleAttribPoint)              \
    X(CZRDStyleAttribSize)               \
    X(CZRDStyleAttribRect)               \
    X(CZRDStyleManager)                  \
    X(CZRDLayerManager)                  \
    X(CZRDSelectionManager)              \
    X(CZRDDrawManager)                   \
    X(CZRDWYSIWYGManager)                \
    X(CZRDDrawing)                       \
    X(CZRDConnector)                     \
    X(CZRDTextDrawing)                   \
    X(CZRDShapeDrawing)                  \
    X(CZRDVectorDrawing)                 \
    X(CZRDShapeLine)                     \
    X(CZRDShapeRectangle)                \
    X(CZRDShapeEllipse)                  \
    X(CZRDShapeArc)                      \
    X(CZRDShapeBezier)                   \
    X(CZRDShapeFigure)                   \
    X(CQLDGanttLink)                     \
    X(CQLDTaskDrawing)                   \
    X(CQLDNDItemDrawing)                 \
    X(CQLDTaskCompleteActiveZone)        \
    X(CQLDTaskDeadlineActiveZone)        \
    X(CQLGanttDrawManager)               \
    X(CQLNDStyle)                        \
    X(VF_RECORD)                         \
    X(VF_ASSERT)                         \
    X(VF_GSTART)                         \
    X(VF_LINE)                           \
    X(VF_ARC)                            \
    X(VF_RECT)                           \
    X(VF_POLYLINE)                       \
    X(VF_SBEGIN)                         \
    X(VF_SEND)                           \
    X(VF_GBEGIN)                         \
    X(VF_GEND)                           \
    X(VF_TEXT)                           \
    X(VF_TEXTCOLORS)                     \
    X(VF_SPLINE)                         \
    X(VF_PEN)                            \
    X(VF_BRUSH)                          \
    X(VF_FONT)                           \
    X(VF_RASTER)                         \
    X(VF_PATH_BEGIN)                     \
    X(VF_PATH_END)                       \
    X(VF_CLIP)                           \
    X(VF_ELLIPSE)                        \
    X(VF_SHADOW)

// The records live in their own namespace under the class names, so a class and its record can
// share a name; reach a record with ZR_CLASS_ID(CZRBroadcaster).
namespace hmp::services::class_records {
#define HMP_DECLARE_CLASS_RECORD(name) extern ClassID name;
HMP_FRAMEWORK_CLASS_RECORDS(HMP_DECLARE_CLASS_RECORD)
#undef HMP_DECLARE_CLASS_RECORD
}  // namespace hmp::services::class_records

#define ZR_CLASS_ID(name) (static_cast<const ClassID*>(&::hmp::services::class_records::name))
