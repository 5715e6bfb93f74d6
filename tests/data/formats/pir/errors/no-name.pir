>P1;alpha
alpha title
ACGTACGTACGT*

>P1;
no name
ACGTACGTACGT*
