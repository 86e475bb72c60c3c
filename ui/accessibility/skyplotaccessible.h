// What screen readers see of the plot of "Am Himmel": a table with a row
// every hour of the day's window (time, the Moon's altitude, its direction
// with compass word and degrees, the Sun's altitude), named like the plot.
// The plot draws curves; the table says the same in words.
#pragma once

namespace quendar {

class SkyPlot;

// Installs the factory of the plot's table interface (once; later calls do
// nothing).  Before the first plot is made.
void install_sky_plot_accessibility();

// The plot shows another day: the table's rows are new.  Cheap when no
// assistive technology listens.
void sky_plot_changed(SkyPlot* plot);

}  // namespace quendar
