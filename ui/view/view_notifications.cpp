/*
 * Gives the view notifications their runtime identity: each override returns the ID of its own
 * class, so code holding only a base pointer can tell which record it has. A class derived from
 * one of these needs its own override, or it reports its parent's ID.
 */
#include "ui/view/view_notifications.h"

const ClassID* CZRNotificationDraw::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationDraw);
}
const ClassID* CZRNotificationPrint::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationPrint);
}
const ClassID* CZRNotificationKey::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationKey);
}
const ClassID* CZRNotificationKeyMove::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationKeyMove);
}
const ClassID* CZRNotificationMouse::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationMouse);
}
const ClassID* CZRNotificationScroll::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationScroll);
}
const ClassID* CZRNotificationViewDelegate::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationViewDelegate);
}
const ClassID* CZRNotificationDragNDrop::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationDragNDrop);
}
