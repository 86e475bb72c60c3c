// The German name of a direction on the 16-point compass rose, from north
// through east: N, NNO, NO, ONO, O, OSO, SO, SSO, S, SSW, SW, WSW, W, WNW, NW,
// NNW ("O" is Ost).  An azimuth in degrees from north through east (as
// HorizontalPosition's), any value: it is reduced to [0, 360) and belongs to
// the nearest point, each point covering 22.5 degrees centred on it (348.75 up
// to 11.25 is N).  A NaN gives an empty text.
#pragma once

#include <QString>

namespace quendar {

QString compass_point(long double azimuth_degrees);

// The direction with its degrees, as the sky's texts write it: "NO, 47°"
// (whole degrees, 360 written as 0).
QString compass_direction(long double azimuth_degrees);

}  // namespace quendar
