TITLE 'x'
SELECT ngrid=10
DEFINITIONS a = 1 b = sin(a)**2 + (a+1)/2
{ comment } ! line
END
