#include "gantt/gantt_draw_manager.h"

#include "drawing/context.h"
#include "drawing/style_attrib.h"
#include "drawing/style_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;

// The live node style of the kernel, if there is one.
CQLNDStyle* LiveNodeStyle(CZRObjectManagerT<const ClassID*>* objects) {
    if (!objects) {
        return nullptr;
    }
    for (const auto& entry : objects->GetObjects()) {
        auto* style = dynamic_cast<CQLNDStyle*>(entry.second);
        if (style && style->IsAlive()) {
            return style;
        }
    }
    return nullptr;
}

// One per kernel: making it again answers the one there is.
CZRObjectT<const ClassID*>* MakeNodeStyle(CZRContextT<const ClassID*>* context) {
    if (CQLNDStyle* existing = LiveNodeStyle(context ? context->GetObjectManager() : nullptr)) {
        return existing;
    }
    return hmp::drawing::MakeObject<CQLNDStyle>(context);
}

struct NodeValue {
    int32_t id;
    uint8_t red, green, blue;
    // Set for the integer attributes (then the colour is unused).
    bool integer;
    int32_t number;
};

// In the order they are set.
constexpr NodeValue kNodeValues[] = {
    {285, 46, 255, 32, false, 0},   {270, 192, 192, 192, false, 0}, {271, 223, 223, 223, false, 0},
    {272, 223, 223, 223, false, 0}, {273, 239, 239, 239, false, 0}, {274, 239, 239, 239, false, 0},
    {275, 255, 255, 255, false, 0}, {276, 255, 255, 255, false, 0}, {278, 111, 111, 111, false, 0},
    {283, 111, 111, 111, false, 0}, {284, 111, 111, 111, false, 0}, {282, 111, 111, 111, false, 0},
    {279, 0, 0, 0, true, 10},       {280, 0, 0, 0, true, 8},        {281, 0, 0, 0, true, 8},
    {277, 0, 0, 0, true, 1},
};

}  // namespace

const ClassID* CQLNDStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLNDStyle);
}

CQLGanttDrawManager::CQLGanttDrawManager(CZRDContext* context) : CZRDDrawManager(context) {}

CQLGanttDrawManager::~CQLGanttDrawManager() = default;

const ClassID* CQLGanttDrawManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLGanttDrawManager);
}

void CQLGanttDrawManager::RegisterCreators(CreatorMap& creators) {
    CZRDDrawManager::RegisterCreators(creators);
    hmp::gantt::RegisterTaskDrawingCreators(creators);
    creators[ZR_CLASS_ID(CQLDGanttLink)] = &hmp::drawing::MakeObject<CQLDGanttLink>;
    creators[ZR_CLASS_ID(CQLNDStyle)] = &MakeNodeStyle;
}

void CQLGanttDrawManager::OnRegistered() {
    CZRDDrawManager::OnRegistered();
    ResetState();
}

void CQLGanttDrawManager::ResetState() {
    SetUpNodeStyle();
}

CQLNDStyle* CQLGanttDrawManager::GetNodeStyle() const {
    auto* style = dynamic_cast<CQLNDStyle*>(node_style_.Get());
    return style && style->IsAlive() ? style : LiveNodeStyle(GetObjectManager());
}

void CQLGanttDrawManager::SetUpNodeStyle() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    Bracket bracket(GetContext());
    auto* style = objects
                      ? dynamic_cast<CQLNDStyle*>(objects->CreateObject(ZR_CLASS_ID(CQLNDStyle)))
                      : nullptr;
    if (!style) {
        node_style_.Reset();
        return;
    }
    node_style_.Assign(style);
    if (CZRDStyleManager* styles = GetStyleManager()) {
        if (CZRDStyle* base = styles->GetDefaultStyle(); base && base != style) {
            style->SetBaseStyle(base);
        }
    }
    for (const NodeValue& value : kNodeValues) {
        if (value.integer) {
            if (auto* attrib = dynamic_cast<IZRStyleAttribVariant*>(
                    style->GetOrCreateAttrib(value.id, ZR_CLASS_ID(CZRDStyleAttribVariant)))) {
                attrib->SetLong(value.number);
            }
        } else if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
                       style->GetOrCreateAttrib(value.id, ZR_CLASS_ID(CZRDStyleAttribColor)))) {
            attrib->SetColor(KV_COLOR(static_cast<uint32_t>(value.red) |
                                      (static_cast<uint32_t>(value.green) << 8) |
                                      (static_cast<uint32_t>(value.blue) << 16)));
        }
    }
}

// --- creation ---------------------------------------------------------------------------------

CQLDTaskDrawing* CQLGanttDrawManager::CreateTaskDrawing() {
    auto* bar = dynamic_cast<CQLDTaskDrawing*>(CreateDrawing(ZR_CLASS_ID(CQLDTaskDrawing)));
    if (bar) {
        Bracket bracket(GetContext());
        bar->Invalidate();
    }
    return bar;
}

IQLDTaskDrawing* CQLGanttDrawManager::CreateTaskDrawingInterface() {
    return CreateTaskDrawing();
}

CQLDGanttLink* CQLGanttDrawManager::CreateLink(int32_t type, CZRDDrawing* from, CZRDDrawing* to) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return nullptr;
    }
    Bracket bracket(GetContext());
    auto* link = dynamic_cast<CQLDGanttLink*>(objects->CreateObject(ZR_CLASS_ID(CQLDGanttLink)));
    if (!link) {
        return nullptr;
    }
    link->SetLinkAll(type, from, to);
    Add(link);
    // Links lie under the bars they join.
    CZRDDrawingStorage::SendToBack(link);
    if (from && to) {
        link->Invalidate();
    }
    return link;
}

IQLDGanttLink* CQLGanttDrawManager::CreateLinkInterface(int32_t type, IZRDDrawing* from,
                                                        IZRDDrawing* to) {
    auto* from_drawing = dynamic_cast<CZRDDrawing*>(from);
    auto* to_drawing = dynamic_cast<CZRDDrawing*>(to);
    if (!from_drawing || !to_drawing) {
        return nullptr;
    }
    return CreateLink(type, from_drawing, to_drawing);
}
