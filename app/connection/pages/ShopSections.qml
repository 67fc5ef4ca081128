ShopBody {}
