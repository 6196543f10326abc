#include "gev/classdata/dunUSGConst.h"

QString registerPosition(int iSitPosReg) {
    return (QStringLiteral("00") + QString::number(iSitPosReg)).right(2);
}
