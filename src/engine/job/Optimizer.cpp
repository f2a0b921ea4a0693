// The simplex search: the first simplex, the ranking, the reflect / expand / contract / shrink
// moves and the end test.
#include "job/Optimizer.h"

#include <algorithm>

void Optimizer::clear() {
  started_ = 0;
  phase_ = 0;
  evaluated_ = false;
  worst_ = best_ = second_ = 0;
  n_ = vertex_count_ = next_ = skip_ = stall_count_ = 0;
  spread_ = 0;
  worst_value_ = best_value_ = second_value_ = 0;
  reflected_value_ = expanded_value_ = contracted_value_ = 0;
  values_.clear();
  centroid_.clear();
  reflected_.clear();
  expanded_.clear();
  contracted_.clear();
  previous_.clear();
  has_previous_ = false;
  vertices_.clear();
  variables_.clear();
  current_point.clear();
}

void Optimizer::declare(const Variable& variable) { variables_.push_back(variable); }

void Optimizer::start(double value_tolerance, double point_tolerance) {
  n_ = static_cast<int>(variables_.size());
  vertex_count_ = n_ + 1;
  value_tolerance_ = value_tolerance;
  point_tolerance2_ = point_tolerance * point_tolerance;
  const size_t n = static_cast<size_t>(n_);
  centroid_.assign(n, 0.0);
  reflected_.assign(n, 0.0);
  expanded_.assign(n, 0.0);
  contracted_.assign(n, 0.0);
  values_.assign(n + 1, 0.0);
  vertices_.assign(n + 1, std::vector<double>(n, 0.0));
  // The last vertex starts at the normalised initial values; vertex i copies it as it stands,
  // steps back along axis i, and the last vertex steps forward along axis i. So vertex i is
  // x0 + 0.5 (e1 + ... + e(i-1)) - 0.5 ei and the last vertex ends at x0 + 0.5 everywhere.
  std::vector<double>& last = vertices_[n];
  for (size_t j = 0; j < n; ++j) last[j] = variables_[j].initial / variables_[j].scale;
  for (size_t i = 0; i < n; ++i) {
    vertices_[i] = last;
    vertices_[i][i] -= initial_step;
    last[i] += initial_step;
  }
  next_ = n_ + 1;
  skip_ = 0;
  started_ = 1;
  phase_ = 1;
  evaluated_ = false;
  stall_count_ = 0;
  has_previous_ = false;
}

// Worst, second-worst and best vertex; ties keep the lower index. The best test stands apart
// from the second-worst test, so a vertex better than every other is found wherever it sits.
void Optimizer::rank() {
  worst_ = best_ = second_ = 1;
  worst_value_ = best_value_ = values_[0];
  second_value_ = -1e30;
  for (int i = 2; i <= vertex_count_; ++i) {
    const double v = values_[static_cast<size_t>(i - 1)];
    if (v > worst_value_) {
      second_ = worst_;
      second_value_ = worst_value_;
      worst_ = i;
      worst_value_ = v;
    } else {
      if (v > second_value_) {
        second_ = i;
        second_value_ = v;
      }
      if (v < best_value_) {
        best_ = i;
        best_value_ = v;
      }
    }
  }
}

std::vector<double> Optimizer::scaled(const std::vector<double>& normalised) const {
  std::vector<double> out(normalised.size());
  for (size_t j = 0; j < out.size(); ++j) out[j] = variables_[j].scale * normalised[j];
  return out;
}

void Optimizer::clamp_and_count(std::vector<double>& out) {
  bool any = false;
  for (size_t j = 0; j < out.size() && j < variables_.size(); ++j) {
    if (!variables_[j].bounded) continue;
    any = true;
    out[j] = std::min(std::max(out[j], variables_[j].lower), variables_[j].upper);
  }
  if (!any) return;
  if (has_previous_ && previous_.size() == out.size()) stall_count_ = previous_ == out ? stall_count_ + 1 : 0;
}

void Optimizer::next_point(std::vector<double>& out) {
  if (!started_) {
    out = current_point;
    return;
  }
  rank();
  const std::vector<double>& worst = vertices_[static_cast<size_t>(worst_ - 1)];
  const std::vector<double>& best = vertices_[static_cast<size_t>(best_ - 1)];
  spread_ = 0;
  for (int j = 0; j < n_; ++j) spread_ += (worst[j] - best[j]) * (worst[j] - best[j]);
  // centroid = (sum of all vertices - worst) / n
  for (int j = 0; j < n_; ++j) {
    double sum = 0;
    for (const auto& vertex : vertices_) sum += vertex[j];
    centroid_[j] = n_ > 0 ? (sum - worst[j]) / n_ : 0.0;
  }
  if (phase_ == 1) {
    if (next_ > 0) {
      out = scaled(vertices_[static_cast<size_t>(next_ - 1)]);
      current_point = out;
      return;
    }
    phase_ = 2;
  }
  switch (phase_) {
    case 2:  // reflected = 1.9 centroid - 0.9 worst
      for (int j = 0; j < n_; ++j) reflected_[j] = reflect_centroid * centroid_[j] - reflection * worst[j];
      out = scaled(reflected_);
      break;
    case 3:  // expanded = -0.8 centroid + 1.8 reflected
      for (int j = 0; j < n_; ++j) expanded_[j] = expand_centroid * centroid_[j] + expansion * reflected_[j];
      out = scaled(expanded_);
      break;
    case 4:  // contracted = 0.4 centroid + 0.6 worst
      for (int j = 0; j < n_; ++j) contracted_[j] = contract_centroid * centroid_[j] + contraction * worst[j];
      out = scaled(contracted_);
      break;
    default:
      break;
  }
  clamp_and_count(out);
  previous_ = out;
  has_previous_ = true;
  current_point = out;
}

void Optimizer::replace_worst(const std::vector<double>& vertex, double value) {
  vertices_[static_cast<size_t>(worst_ - 1)] = vertex;
  values_[static_cast<size_t>(worst_ - 1)] = value;
}

void Optimizer::feed(double v) {
  switch (phase_) {
    case 1:
      values_[static_cast<size_t>(next_ - 1)] = v;
      next_ -= 1;
      if (next_ > 0 && next_ == skip_) next_ -= 1;
      if (next_ == 0) {
        phase_ = 2;
        evaluated_ = true;
      }
      break;
    case 2:
      reflected_value_ = v;
      if (v < best_value_) {
        phase_ = 3;
      } else if (v < second_value_) {
        replace_worst(reflected_, v);
      } else {
        if (v < worst_value_) replace_worst(reflected_, v);
        phase_ = 4;
      }
      break;
    case 3:
      expanded_value_ = v;
      if (v < best_value_) replace_worst(expanded_, v);
      else replace_worst(reflected_, reflected_value_);
      phase_ = 2;
      break;
    case 4:
      contracted_value_ = v;
      if (v < worst_value_) {
        replace_worst(contracted_, v);
        phase_ = 2;
      } else {
        // Shrink towards the best vertex, then evaluate every other vertex again.
        const std::vector<double> best = vertices_[static_cast<size_t>(best_ - 1)];
        for (int i = 1; i <= vertex_count_; ++i) {
          if (i == best_) continue;
          std::vector<double>& vertex = vertices_[static_cast<size_t>(i - 1)];
          for (int j = 0; j < n_; ++j) vertex[j] = shrink_best * best[j] + shrink * vertex[j];
        }
        next_ = n_ + 1;
        skip_ = best_;
        if (next_ == skip_) next_ -= 1;
        phase_ = 1;
      }
      break;
    default:
      break;
  }
}

bool Optimizer::converged() const {
  if (!started_ || !evaluated_) return false;
  return value_tolerance_ > worst_value_ - best_value_ || point_tolerance2_ > spread_ || stall_count_ > 2;
}

std::vector<double> Optimizer::best_point() const {
  if (!started_ || best_ < 1) return current_point;
  return scaled(vertices_[static_cast<size_t>(best_ - 1)]);
}
