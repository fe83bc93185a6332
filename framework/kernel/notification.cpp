/*
 * Answers each notification class's own class record, whatever static type the caller holds.
 */
#include "framework/kernel/notification.h"

const ClassID* CZRNotification::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotification);
}

const ClassID* CZRNotificationMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRNotificationMessage);
}
