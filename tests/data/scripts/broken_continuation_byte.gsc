echo ÃA
