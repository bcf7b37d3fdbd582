-- Partners and prices for the quote tests. The user's company is 1.
--   ALFA  offers 12 (100 + 10) and 7 (50 + 5); two addresses in company 1, one in 2;
--         last voucher 2026-03-01; its only future slot is held by a voucher.
--   BETA  offers 12 (90 + 9); last voucher 2026-01-01 (a later one is cancelled);
--         its future slot is held only by a cancelled voucher.
--   GAMA  offers 12 and 7 but has addresses in company 2 only.
--   DELTA offers 12 itself (95 + 5) and 12 (120 + 12) and 7 (60 + 6) through DR UM;
--         never attended; its own future slot is at a company-2 address, DR UM's at company 1;
--         its own past slot is at company 1.
--   Service 40 has an inactive price only.
INSERT INTO servico (id, empresa, procedimento, descricao) VALUES
  (7, 1, 'GLIC', 'GLICEMIA'), (12, 1, 'HEMO', 'HEMOGRAMA COMPLETO'), (20, 1, 'URINA', 'URINA TIPO I'),
  (40, 1, 'RX', 'RAIO X DE TORAX');
INSERT INTO parceiro (id, nome, telefone, fatendimento) VALUES
  (1, 'CLINICA ALFA', '(71) 1111-1111', NULL), (2, 'CLINICA BETA', '(71) 2222-2222', NULL),
  (3, 'CLINICA GAMA', '(71) 3333-3333', NULL), (4, 'CLINICA DELTA', '(71) 4444-4444', NULL);
INSERT INTO pmedico (id, parceiro, nome) VALUES (1, 4, 'DR UM');
INSERT INTO pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, cep, complemento) VALUES
  (1, 1, 1, 'RUA A', '10', 'CENTRO', 'SALVADOR', 'BA', '40000000', ''),
  (2, 1, 1, 'RUA A1', '11', 'BARRA', 'SALVADOR', 'BA', '40000000', ''),
  (3, 1, 2, 'RUA A2', '12', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44000000', ''),
  (4, 2, 1, 'RUA B', '20', 'CENTRO', 'SALVADOR', 'BA', '40000000', ''),
  (5, 3, 2, 'RUA C', '30', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44000000', ''),
  (6, 4, 1, 'RUA D', '40', 'CENTRO', 'SALVADOR', 'BA', '40000000', ''),
  (7, 4, 2, 'RUA D2', '42', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44000000', '');
INSERT INTO pservico (id, parceiro, servico, medico, valor, comissao, status) VALUES
  (1, 1, 12, 0, 100.00, 10.00, 1), (2, 1, 7, 0, 50.00, 5.00, 1), (3, 2, 12, 0, 90.00, 9.00, 1),
  (4, 3, 12, 0, 80.00, 8.00, 1), (5, 3, 7, 0, 40.00, 4.00, 1), (6, 4, 12, 0, 95.00, 5.00, 1),
  (7, 4, 12, 1, 120.00, 12.00, 1), (8, 4, 7, 1, 60.00, 6.00, 1), (9, 1, 40, 0, 10.00, 1.00, 0);
INSERT INTO agenda (id, parceiro, medico, medico2, dthinicial, endereco, status) VALUES
  (501, 1, 0, 0, NOW() + INTERVAL 1 DAY, 1, 1),
  (502, 2, 0, 0, NOW() + INTERVAL 1 DAY, 4, 1),
  (503, 4, 0, 0, NOW() + INTERVAL 1 DAY, 7, 1),
  (504, 4, 0, 0, NOW() - INTERVAL 1 DAY, 6, 1),
  (505, 4, 1, 0, NOW() + INTERVAL 2 DAY, 6, 1);
INSERT INTO atendimento (id, empresa, empatendimento, parceiro, status, dthcadastro, codbarras) VALUES
  (1, 1, 1, 1, 0, '2026-03-01 10:00:00', '1001'),
  (2, 1, 1, 2, 0, '2026-01-01 10:00:00', '1002'),
  (3, 1, 1, 2, 3, '2026-05-01 10:00:00', '1003');
INSERT INTO iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, servico) VALUES
  (1, 1, 1, 1, 501, 1, 0, 12), (1, 2, 1, 1, 0, 2, 0, 12), (1, 3, 1, 1, 502, 2, 0, 12);
INSERT INTO cliente (id, empresa, nome, cpf, sexo, carteira) VALUES
  (1, 1, 'ANA SOUZA', '11111111111', 'F', 'C001'), (2, 1, 'BRUNO LIMA', '22222222222', 'M', 'C002');
INSERT INTO login (id, empresa, nome, login) VALUES (5, 1, 'MARIA ATENDENTE', 'maria'), (6, 1, 'JOSE CAIXA', 'jose');
INSERT INTO empresa (id, nome) VALUES (1, 'MATRIZ'), (2, 'FILIAL');
