// The results screen after the finish and the career rules it applies.
#pragma once

extern bool gNewCarOpened;  // the results print the new-car notice; cleared by the race start
