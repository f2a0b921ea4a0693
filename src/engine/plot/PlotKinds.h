// Every class of the plot family, for the code that makes plots of a kind number.
#pragma once

#include "plot/ContourPlot.h"
#include "plot/DataExport.h"
#include "plot/ElevationPlot.h"
#include "plot/GLContourPlot.h"
#include "plot/GLMeshPlot.h"
#include "plot/GLSurfacePlot.h"
#include "plot/HistoryPlot.h"
#include "plot/MeshPlot.h"
#include "plot/SummaryPlot.h"
#include "plot/SurfacePlot.h"
#include "plot/VectorPlot.h"
