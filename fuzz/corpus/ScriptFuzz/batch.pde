BATCH 'a.pde' , 'b.pde' END
