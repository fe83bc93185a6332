/*
 * Defines GetTypeDescriptor for the message classes, so that a listener can tell by class record
 * which notification it received.
 */
#include "drawing/inner_message.h"

// A new message class that declares the override needs its own line below, or the override stays
// undefined.
#define HMP_INNER_MESSAGE_RECORD(name)               \
    const ClassID* name::GetTypeDescriptor() const { \
        return ZR_CLASS_ID(name);                    \
    }

HMP_INNER_MESSAGE_RECORD(CZRDInnerMessage)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageAZ)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageAZChangeOrigin)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageAZChangeSize)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageAZChangeAngle)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageChangeVisible)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageClickZone)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageTextZone)
HMP_INNER_MESSAGE_RECORD(CZRDInnerMessageDeleteDrawing)

#undef HMP_INNER_MESSAGE_RECORD
