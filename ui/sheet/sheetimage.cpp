#include "sheet/sheetimage.h"

namespace quendar {

bool SheetImage::holds(const MonthModel& model, QSize size, qreal ratio) const {
    return composed_ && generation_ == model.generation() && size_ == size && ratio_ == ratio;
}

const QImage& SheetImage::update(const MonthModel& model, const PictureSheets& pictures, QSize size,
                                 qreal ratio) {
    if (holds(model, size, ratio)) return image_;
    const std::vector<int>& shown = model.pictures();
    composed_ = false;
    image_ = QImage();
    // The pictures are the model's, computed once for the month.
    if (!shown.empty())
        image_ = compose_month_sheet(size, ratio, model.date().year(), model.date().month(), pictures, shown);
    composed_ = true;
    generation_ = model.generation();
    size_ = size;
    ratio_ = ratio;
    return image_;
}

}  // namespace quendar
