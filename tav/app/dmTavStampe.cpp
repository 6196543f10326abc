#include "tav/app/dmTavStampe.h"

TdmTavStampe::TdmTavStampe(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("dmTavStampe")); }
