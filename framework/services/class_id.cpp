/*
 * Keeps a run-time picture of the class hierarchy and answers whether one class descends from
 * another. Each class has a static record holding its name and pointers to the records of its
 * direct bases; a table in RegisterAll fills these during static initialisation and also enters
 * them in a map by name. IsKindOf starts from an object's own record and climbs the base pointers,
 * while FindTypeDescriptor goes from a name to a record. Classes are compared by record address,
 * so each must have exactly one record.
 */
#include "framework/services/class_id.h"

#include <map>
#include <string>

namespace {

using Registry = std::map<std::string, const ClassID*, std::less<>>;

// Created on first use, so registrations from any module's static initialisers find it.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

bool ClassID::IsDerivedFrom(const ClassID* other) const {
    if (other == this) {
        return true;
    }
    if (other == nullptr) {
        return false;
    }
    // Searches depth first, in the order the bases were listed. From CZRGridControlRoot to
    // CZRGridControlRowContainer it goes to CZRGridControlNode, exhausts the CZRGridControlObject
    // branch, then matches the second base. No visited records are remembered, so a shared
    // ancestor may be checked twice, and the base links must never form a cycle or the recursion
    // would not end.
    for (const ClassID* base : bases) {
        if (base == other || base->IsDerivedFrom(other)) {
            return true;
        }
    }
    return false;
}

void RegisterTypeDescriptor(ClassID* record, const char* name,
                            std::initializer_list<const ClassID*> bases) {
    if (record == nullptr) {
        return;
    }
    record->name = name;
    // Registering a record again replaces its bases instead of adding to them.
    record->bases.clear();
    for (const ClassID* base : bases) {
        if (base == nullptr) {
            // The first null ends the list, so bases given after it are not recorded.
            break;
        }
        record->bases.push_back(base);
    }
    if (name != nullptr) {
        // A later registration under the same name takes over the map entry, though the earlier
        // record keeps its own bases. The map stores the bare pointer and owns nothing, so the
        // record must outlive its use. With a null name the record is filled in but cannot be
        // found by name.
        TheRegistry().insert_or_assign(std::string(name), record);
    }
}

const ClassID* FindTypeDescriptor(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const Registry& registry = TheRegistry();
    // The map's std::less<> accepts a string_view directly, so a lookup builds no temporary
    // std::string.
    auto it = registry.find(std::string_view(name));
    return it == registry.end() ? nullptr : it->second;
}

RTTIObject::~RTTIObject() = default;

const ClassID* RTTIObject::GetTypeDescriptor() const {
    return ZR_CLASS_ID(RTTIObject);
}

bool RTTIObject::IsKindOf(const ClassID* cls) const {
    const ClassID* own = GetTypeDescriptor();
    // The equality test comes first, so a class counts as its own kind and two nulls match. A null
    // descriptor against a real class gives false.
    return own == cls || (own != nullptr && own->IsDerivedFrom(cls));
}

namespace hmp::services::class_records {

// Constant-initialised, so a record's address is valid before any registration names it.
#define HMP_DEFINE_CLASS_RECORD(name) constinit ClassID name;
// Expands the list into one record per class name. The table below takes the address of these
// records, so a class needs its entry in the list before it can have a row.
HMP_FRAMEWORK_CLASS_RECORDS(HMP_DEFINE_CLASS_RECORD)
#undef HMP_DEFINE_CLASS_RECORD

namespace {

// Turns a row into a registration call: R(CZRListener, &RTTIObject) passes &CZRListener,
// "CZRListener" and a list holding &RTTIObject. The lookup name is therefore exactly the
// identifier, and a row without bases passes an empty list.
#define R(name, ...) RegisterTypeDescriptor(&name, #name, {__VA_ARGS__})

// Rows store addresses and not the bases' contents, so their order does not affect the finished
// hierarchy. A record without a row has no bases and would match only itself.
bool RegisterAll() {
    // Root and observer.
    R(RTTIObject);
    R(CZRBroadcaster, &RTTIObject);
    R(CZRListener, &RTTIObject);
    // Two bases make a responder count as both broadcaster and listener, and CZRView below
    // inherits both answers through it.
    R(CZRResponder, &CZRBroadcaster, &CZRListener);

    // Notifications.
    R(CZRNotification, &RTTIObject);
    R(CZRNotificationMessage, &CZRNotification);
    R(CZRRichTextNotificationMessage, &CZRNotificationMessage);
    R(CQPNotificationDocumentMessage, &CZRNotificationMessage);
    R(CQPNotificationApplicationMessage, &CZRNotificationMessage);
    R(CZRFilterNotificationMessage, &CZRNotificationMessage);
    R(CZRStateUndoNotification, &CZRNotificationMessage);
    R(CZRGridNotificationMessage, &CZRNotificationMessage);
    R(CZRDrawKernelNotificationMessage, &CZRNotificationMessage);
    R(CZRNotificationDraw, &CZRNotification);
    R(CZRNotificationPrint, &CZRNotification);
    R(CZRNotificationKey, &CZRNotification);
    R(CZRNotificationKeyMove, &CZRNotification);
    R(CZRNotificationMouse, &CZRNotification);
    R(CZRNotificationScroll, &CZRNotification);
    R(CZRNotificationDragNDrop, &CZRNotification);
    R(CZRNotificationViewDelegate, &CZRNotification);
    R(CZRGridControlStyleNotification, &CZRNotification);
    R(CZRDStyleNotification, &CZRNotification);
    R(CZRDInnerMessage, &CZRNotification);
    // An intermediate level: a test for this class also accepts the three change messages for
    // origin, size and angle.
    R(CZRDInnerMessageAZ, &CZRDInnerMessage);
    R(CZRDInnerMessageAZChangeOrigin, &CZRDInnerMessageAZ);
    R(CZRDInnerMessageAZChangeSize, &CZRDInnerMessageAZ);
    R(CZRDInnerMessageAZChangeAngle, &CZRDInnerMessageAZ);
    R(CZRDInnerMessageChangeVisible, &CZRDInnerMessage);
    R(CZRDInnerMessageClickZone, &CZRDInnerMessage);
    R(CZRDInnerMessageTextZone, &CZRDInnerMessage);
    R(CZRDInnerMessageDeleteDrawing, &CZRDInnerMessage);

    // Application, document and view.
    R(IZRApplicationDelegate, &RTTIObject);
    R(IZRApplication, &IZRApplicationDelegate);
    R(CZRApplication, &IZRApplication);
    R(IZRDocumentDelegate, &RTTIObject);
    R(IZRDocumentController, &RTTIObject);
    R(IZRDocument, &IZRDocumentDelegate, &IZRDocumentController);
    R(CZRDocument, &IZRDocument);
    R(CQPDocument, &CZRDocument, &CZRBroadcaster);
    R(IZRViewDelegate, &RTTIObject);
    R(IZRViewController, &RTTIObject);
    R(IZRView, &IZRViewDelegate, &IZRViewController);
    R(CZRView, &IZRView, &CZRResponder);
    R(CZRArch, &RTTIObject);
    R(IZRRichTextService, &CZRBroadcaster);
    R(CZRRichTextService, &IZRRichTextService);
    R(CQLSplitterWnd, &CZRListener);
    R(CQPApplicationData, &CZRBroadcaster);
    R(CZRObject_RTTIObject, &RTTIObject);

    // Grid control.
    R(CZRGridControlObject, &CZRObject_RTTIObject, &CZRBroadcaster, &CZRListener);
    R(CZRGridControlRowContainer, &RTTIObject);
    R(CZRGridControlManager, &CZRGridControlObject);
    R(CZRGridControlCell, &CZRGridControlObject);
    R(CZRGridControlRow, &CZRGridControlObject);
    R(CZRGridControlColumnHeader, &CZRGridControlObject);
    R(CZRGridControlStyle, &CZRGridControlObject);
    R(CZRGridControlStyleAttrib, &CZRGridControlObject);
    R(CZRGridControlHeaderManager, &CZRGridControlManager, &CZRGridControlRowContainer);
    R(CZRGridControlHeaderRow, &CZRGridControlRow);
    // Reaches CZRBroadcaster by two routes, through the header manager and through CZRView; the
    // search stops at the first one that matches.
    R(CZRGridControlCustom, &CZRGridControlHeaderManager, &CZRView);
    R(CZRGridControlNode, &CZRGridControlObject, &CZRGridControlRowContainer);
    R(CZRGridControlRoot, &CZRGridControlNode);
    R(CZRGridControl, &CZRGridControlCustom);
    R(CZRGridControlDefaultStyle, &CZRGridControlStyle);
    R(CZRGridControlCurrentStyle, &CZRGridControlStyle);
    R(CZRGridControlStyleAttribVariant, &CZRGridControlStyleAttrib);
    R(CZRGridControlStyleAttribColor, &CZRGridControlStyleAttrib);
    R(CZRGridControlStyleAttribPoint, &CZRGridControlStyleAttrib);
    R(CZRGridControlStyleAttribSize, &CZRGridControlStyleAttrib);
    R(CZRGridControlStyleAttribRect, &CZRGridControlStyleAttrib);
    R(CZRGridControlStyleManager, &CZRGridControlManager);

    // Drawing kernel.
    R(CZRDObject, &CZRObject_RTTIObject);
    R(CZRDDrawingStorage, &RTTIObject);
    R(CZRDManager, &CZRDObject);
    R(CZRDActiveZone, &CZRDObject);
    R(CZRDStyle, &CZRDObject);
    R(CZRDStyleAttrib, &CZRDObject);
    R(CZRDShape, &CZRDObject);
    // CZRDDrawingStorage is a second base here and on the draw manager, the WYSIWYG manager and
    // the drawing, so a test for it accepts classes from otherwise separate branches.
    R(CZRDLayer, &CZRDObject, &CZRDDrawingStorage);
    R(CZRDHLActiveZone, &CZRDActiveZone);
    R(CZRDHRActiveZone, &CZRDActiveZone);
    R(CZRDVTActiveZone, &CZRDActiveZone);
    R(CZRDVBActiveZone, &CZRDActiveZone);
    R(CZRDRTActiveZone, &CZRDActiveZone);
    R(CZRDRBActiveZone, &CZRDActiveZone);
    R(CZRDLBActiveZone, &CZRDActiveZone);
    R(CZRDLTActiveZone, &CZRDActiveZone);
    R(CZRDClicableActiveZone, &CZRDActiveZone);
    R(CZRDTriggerActiveZone, &CZRDClicableActiveZone);
    R(CZRDEditTextActiveZone, &CZRDClicableActiveZone);
    R(CZRDDefaultStyle, &CZRDStyle);
    R(CZRDCurrentStyle, &CZRDStyle);
    R(CZRDStyleAttribVariant, &CZRDStyleAttrib);
    R(CZRDStyleAttribColor, &CZRDStyleAttrib);
    R(CZRDStyleAttribPoint, &CZRDStyleAttrib);
    R(CZRDStyleAttribSize, &CZRDStyleAttrib);
    R(CZRDStyleAttribRect, &CZRDStyleAttrib);
    R(CZRDStyleManager, &CZRDManager);
    R(CZRDLayerManager, &CZRDManager);
    R(CZRDSelectionManager, &CZRDManager);
    R(CZRDDrawManager, &CZRDManager, &CZRDDrawingStorage);
    R(CZRDWYSIWYGManager, &CZRDManager, &CZRDDrawingStorage);
    // A drawing is itself an active zone, so a test for CZRDActiveZone also accepts connectors,
    // texts and shapes. Code that must tell the two apart has to test for CZRDDrawing first.
    R(CZRDDrawing, &CZRDActiveZone, &CZRDDrawingStorage);
    R(CZRDConnector, &CZRDDrawing);
    R(CZRDTextDrawing, &CZRDDrawing);
    R(CZRDShapeDrawing, &CZRDDrawing);
    R(CZRDVectorDrawing, &CZRDDrawing);
    R(CZRDShapeLine, &CZRDShape);
    R(CZRDShapeRectangle, &CZRDShape);
    R(CZRDShapeEllipse, &CZRDShape);
    R(CZRDShapeArc, &CZRDShape);
    R(CZRDShapeBezier, &CZRDShape);
    R(CZRDShapeFigure, &CZRDShape);

    // Gantt chart and network diagram drawings.
    R(CQLDGanttLink, &CZRDConnector);
    R(CQLDTaskDrawing, &CZRDDrawing);
    R(CQLDNDItemDrawing, &CZRDDrawing);
    R(CQLDTaskCompleteActiveZone, &CZRDActiveZone);
    R(CQLDTaskDeadlineActiveZone, &CZRDActiveZone);
    R(CQLGanttDrawManager, &CZRDDrawManager);
    R(CQLNDStyle, &CZRDStyle);

    // Vector-picture records.
    R(VF_RECORD, &RTTIObject);
    R(VF_ASSERT, &VF_RECORD);
    R(VF_GSTART, &VF_RECORD);
    R(VF_LINE, &VF_RECORD);
    R(VF_ARC, &VF_RECORD);
    R(VF_RECT, &VF_RECORD);
    R(VF_POLYLINE, &VF_RECORD);
    R(VF_SBEGIN, &VF_RECORD);
    R(VF_SEND, &VF_RECORD);
    R(VF_GBEGIN, &VF_RECORD);
    R(VF_GEND, &VF_RECORD);
    R(VF_TEXT, &VF_RECORD);
    R(VF_TEXTCOLORS, &VF_RECORD);
    R(VF_SPLINE, &VF_RECORD);
    R(VF_PEN, &VF_RECORD);
    R(VF_BRUSH, &VF_RECORD);
    R(VF_FONT, &VF_RECORD);
    R(VF_RASTER, &VF_RECORD);
    R(VF_PATH_BEGIN, &VF_RECORD);
    R(VF_PATH_END, &VF_RECORD);
    R(VF_CLIP, &VF_RECORD);
    // This record and VF_SHADOW are the two that do not sit directly under VF_RECORD. A test for
    // VF_RECT accepts an ellipse and one for VF_BRUSH accepts a shadow, so the narrower class must
    // be tested first.
    R(VF_ELLIPSE, &VF_RECT);
    R(VF_SHADOW, &VF_BRUSH);
    return true;
}

#undef R

// Initialising this constant is what runs the table; its value is not read. Static initialisers in
// other source files may run earlier, and would then find no names and records still without
// bases.
[[maybe_unused]] const bool registered = RegisterAll();

}  // namespace
}  // namespace hmp::services::class_records
