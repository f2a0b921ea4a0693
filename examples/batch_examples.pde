{ A batch run of two examples, one after the other: poisson_square (the centre value of
  its table is 0.0736713533) and quadratic_exact (its table holds x^2 + y^2 exactly). Each
  member writes its own files in its own output folder; both share this script's job log. }
BATCH
  'poisson_square', 'quadratic_exact'
END
