// The initial mesh of a stored run, read back for the plot-file viewer from the transfer file
// that the run left beside its plot file ("<folder><name>_initialmesh.xfr"), and its picture
// in the viewer's Mesh pane: the 2D mesh in its bounding box, the boundary faces of a 3D mesh
// in region colours in a rotatable 3D box, or a centred message for a 1D mesh, a missing file
// or one that cannot be read.
#pragma once

#include <memory>
#include <string>

class Drawing;
class Transfer;
struct Viewpoint;

class InitialMesh {
public:
  enum Outcome : int { none = 0, loaded = 1, missing = 2, unreadable = 3 };
  static constexpr const char* line_mesh = "1D Mesh Not Shown";
  static constexpr const char* not_found = "No Mesh File Found";
  static constexpr const char* read_error = "Mesh File Read Error";
  static constexpr int message_size = 20;
  // The window mode the 3D picture gives its pane: a rotation of the pane draws it again.
  static constexpr int solid_mode = 6;

  InitialMesh();
  ~InitialMesh();
  InitialMesh(const InitialMesh&) = delete;
  InitialMesh& operator=(const InitialMesh&) = delete;

  // The file name that belongs to a plot file in `folder` (ending in "/") named `base`: the
  // process-wide initial-mesh suffix after them.
  static std::string file_name(const std::string& folder, const std::string& base);

  // Reads the whole file at path (no line limit). A failure frees the record; the outcome
  // says which, and reason() holds the reader's message with its line and column.
  Outcome load(const std::string& path);
  // The picture of the outcome into the drawing's data list, handed over to its pane; only
  // the 3D picture is marked rotatable. A 3D mesh is seen from viewpoint().
  void draw(Drawing& d) const;
  // The viewpoint of the 3D picture: a rotation turns it, and draw() shows the mesh from it.
  Viewpoint& viewpoint() const { return *view_; }

  Outcome outcome() const { return outcome_; }
  // The mesh's dimension (0 unless loaded).
  int dimension() const;
  const std::string& reason() const { return reason_; }
  // The record read (null unless loaded).
  const Transfer* transfer() const { return transfer_.get(); }

private:
  void message(Drawing& d, const char* text, int size) const;

  void draw_solid(Drawing& d) const;

  std::unique_ptr<Transfer> transfer_;
  std::unique_ptr<Viewpoint> view_;
  Outcome outcome_ = none;
  std::string reason_;
};
