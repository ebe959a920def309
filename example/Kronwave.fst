; Kronwave.fst: label; date (order of line 19); type; text
Sumr03-26-1995 1      Summer time begins today: the clock is one hour ahead.
Xmas12-25-1995 1      Merry Christmas
Note03-26-1995 2       notes.txt
