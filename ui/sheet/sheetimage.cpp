#include "sheet/sheetimage.h"

namespace quendar {

bool SheetImage::holds(const MonthModel& model, QSize size, qreal ratio) const {
    return composed_ && generation_ == model.generation() && size_ == size && ratio_ == ratio;
}

const QImage& SheetImage::update(const MonthModel& model, const PictureSheets& pictures, QSize size,
                                 qreal ratio) {
    if (holds(model, size, ratio)) return image_;
    const std::vector<DayPhase>& days = model.days();
    composed_ = false;
    image_ = QImage();
    if (!days.empty()) {
        // The ages are the model's: the composition asks for them in the
        // order of the days, and gets them back without computing anew.
        std::size_t next = 0;
        const AgeFunction computed = [&](TDateTime) { return days.at(next++).age; };
        image_ = compose_month_sheet(size, ratio, to_datetime(model.date()), pictures, computed);
    }
    composed_ = true;
    generation_ = model.generation();
    size_ = size;
    ratio_ = ratio;
    return image_;
}

}  // namespace quendar
