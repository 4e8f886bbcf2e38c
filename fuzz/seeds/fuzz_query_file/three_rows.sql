CLIENTE
=
ACME
OR
VALOR
BETWEEN
100 AND 200
AND
DATA
IN
(31/12/2005, 01/01/2006)

Procur Na Mesma =True
Procur Seq =False
