// Messages of the plot-mesh builders and the plot-data gatherers, shared by the files that
// raise them and by their tests.
#pragma once

namespace plot_texts {
constexpr const char* invalid_cell_map = "Invalid Plot Cell Map";
constexpr const char* invalid_plot_data = "Invalid Plot Data";
constexpr const char* vector_components = "Vector components must be scalar";
constexpr const char* bad_side = "Bad Evaluation Side";
constexpr const char* not_in_1d = "This Plot Form is not supported in 1D";
constexpr const char* no_surface = "no plot surface selector";
// This heading and the next two are printf formats with one %s, which must be given a C string.
// They end without a newline, so text written next continues the EVALUATING line unless the writer
// breaks it.
constexpr const char* contour_heading = "BUILD_CONTOUR_DATA: %s\nEVALUATING";
constexpr const char* vector_heading = "BUILD_VECTOR_DATA: %s\nEVALUATING";
constexpr const char* lineout_heading = "build_lineout_data: %s\nEVALUATING";
constexpr const char* in_context = "IN CONTEXT";
// Takes one C string as well, but supplies its own newline after it, so the argument needs none at
// its end.
constexpr const char* validate_catches = "ValidatePlotMesh catches Exception\n%s\n";
constexpr const char* validate_name = "PlotBase::validate_plotmesh";
constexpr const char* zero_gradient = "ZERO GRADIENT";
constexpr const char* zero_axis = "ZERO Length Plot Axis";
constexpr const char* illegal_axis_tag = "Illegal Axis Tag";
constexpr const char* matrix_mismatch = "MATRIX coordinate array length differs from the matrix size";
}  // namespace plot_texts
