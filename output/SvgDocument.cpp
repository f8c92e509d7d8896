#include "SvgDocument.h"

namespace nerumbo {

QByteArray SvgNumber(qreal value)
{
    return QByteArray::number(value, 'g', 10);
}

QByteArray SvgOpening(QSizeF millimetres, QSizeF viewBox)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " version=\"1.1\" width=\""
        + SvgNumber(millimetres.width()) + "mm\" height=\"" + SvgNumber(millimetres.height())
        + "mm\" viewBox=\"0 0 " + SvgNumber(viewBox.width()) + ' ' + SvgNumber(viewBox.height()) + "\">\n";
}

} // namespace nerumbo
