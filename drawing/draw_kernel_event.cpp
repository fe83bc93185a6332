/*
 * Supplies the class record that identifies the drawing kernel's notification message.
 */
#include "drawing/draw_kernel_event.h"

const ClassID* CZRDrawKernelNotificationMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDrawKernelNotificationMessage);
}
